#pragma once
// The loudspeaker and microphone volume dialog: two knobs on rails, moved by
// mouse and keys; every move is sent to the mixer at once, and the
// loudspeaker answers with a short test sound. Closing it unloads it, so each
// opening starts with a new mixer object.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "shared/platform/media.h"
#include "voice/clsvolume.h"
#include "voice/volumescale.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <array>
#include <memory>

namespace zpb {

// A knob: a plain box with a raised edge that takes the focus.
class VolumeKnob : public QWidget {
    Q_OBJECT
public:
    explicit VolumeKnob(QWidget* parent);
    void setFace(const QColor& c);

signals:
    void pressed(Qt::MouseButton button, double yTwips);
    void moved(Qt::MouseButtons buttons, double yTwips);
    void released(Qt::MouseButton button);
    void focusGained();
    void focusLost();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// A track: the invisible press area over a rail.
class VolumeTrack : public QWidget {
    Q_OBJECT
public:
    explicit VolumeTrack(QWidget* parent);

signals:
    void pressed(Qt::MouseButton button, double yTwips);
    void released(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class frmVolume : public Form {
    Q_OBJECT
public:
    frmVolume();
    ~frmVolume() override;

    std::array<PictureBox*, 2> Picture1{};
    std::array<QFrame*, 2> Label1{};       // rails
    std::array<VolumeTrack*, 2> Label3{};  // tracks
    std::array<VolumeKnob*, 2> picVolume{}; // knobs
    std::array<QLabel*, 11> Label2{};      // scale "100" .. "0"
    QTimer* Timer1 = nullptr;              // steps a knob toward a pressed track point
    QTimer* Timer2 = nullptr;              // gives the knobs back after a release

    void Form_Load() override;
    void Form_Unload() override;

    // Knob Tops in twips, as the dialog holds them.
    double knobTop(int i) const { return m_top[size_t(i)]; }
    int activeKnob() const { return m_active; }
    const VolumeScale& scale() const { return m_scale; }
    clsVolume* mixer() const { return m_mixer.get(); }

    void Form_KeyDown(int key);
    void Form_KeyUp(int key);
    void picVolume_MouseDown(int i, Qt::MouseButton button, double y);
    void picVolume_MouseMove(int i, Qt::MouseButtons buttons, double y);
    void picVolume_MouseUp(int i, Qt::MouseButton button);
    void Label3_MouseDown(int i, Qt::MouseButton button, double y);
    void Label3_MouseUp(int i, Qt::MouseButton button);
    void Timer1_Timer();
    void Timer2_Timer();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void ApplyKnob(int i, double top);
    void DragKnob(double y);
    void HighlightKnob(int mode);
    void PlayDing();
    void placeKnob(int i, double top);

    std::unique_ptr<clsVolume> m_mixer;
    std::unique_ptr<Playback> m_ding;
    VolumeScale m_scale;
    float m_wFaktor = 0, m_mFaktor = 0;
    std::array<double, 2> m_top{};
    int m_active = 0;
    int32_t m_mausY = 0;
    int m_knopfIndex = 0;
    bool m_hourglass = false;
};

} // namespace zpb
