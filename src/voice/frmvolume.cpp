/*
 * Builds the loudspeaker and microphone volume dialog: per side an icon, a framed rail, an
 * invisible track over the rail and a knob, laid out in design twips. Knob and track widgets turn
 * mouse events into signals with y in twips, and lambdas carrying the side's index route them to
 * the dialog's handlers. Form_Load creates the mixer, derives the VolumeScale and factors, places
 * the knobs from the current volumes and adds the scale labels. Every move goes through placeKnob,
 * which keeps m_top, and ApplyKnob, which turns a top into a mixer value; m_active names the knob
 * keys act on.
 */
#include "voice/frmvolume.h"

#include "shared/state.h"
#include "shared/textfile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

#include <cstdlib>

namespace zpb {

namespace {
// Design places in twips: left, top, width, height.
struct Place {
    double l, t, w, h;
};
constexpr Place kIcon[2] = {{485, 225, 480, 480}, {1830, 225, 480, 480}};
constexpr Place kRail[2] = {{740, 900, 60, 2715}, {2055, 900, 60, 2715}};
constexpr Place kKnob[2] = {{500, 1980, 510, 285}, {1830, 1980, 510, 285}};
constexpr Place kScale = {1145, 795, 420, 195}; // between the rails, room for "100" in bold

// Twips the design moves right in a dialog made wider than designed.
double g_dx = 0;
// Only the left edge takes g_dx, so a widened dialog keeps the design centred with the heights
// unchanged.
void place(QWidget* w, const Place& p) { setTwGeometry(w, p.l + g_dx, p.t, p.w, p.h); }

// Width a window manager's title bar needs to show `title` whole: its font is
// bold and often larger than ours, beside an icon and up to three buttons.
int titleBarWidth(const QString& title)
{
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    // At least 24 pixels even where the style reports less; five bar heights cover the icon and
    // buttons with one to spare.
    const int bar = std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), 24);
    return QFontMetrics(f).horizontalAdvance(title) + 5 * bar;
}

// " 2715", "-3", " 24.13812": a blank in place of the plus sign.
QString strNumber(double v) { return printNumber(v).chopped(1); }
} // namespace

VolumeKnob::VolumeKnob(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    // The face is the automatic background fill in the Window colour, which setFace sets;
    // paintEvent adds only the edge.
    setFace(palette().color(QPalette::Button));
}

void VolumeKnob::setFace(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    update();
}

void VolumeKnob::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A raised outer and inner edge on all four sides.
    qDrawWinPanel(&p, rect(), palette(), false, nullptr);
}

void VolumeKnob::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    // y is relative to the knob and turned into twips, the unit of the knob tops it is compared
    // with.
    emit pressed(e->button(), toTwips(1) * e->position().y());
}
void VolumeKnob::mouseMoveEvent(QMouseEvent* e) { emit moved(e->buttons(), toTwips(1) * e->position().y()); }
void VolumeKnob::mouseReleaseEvent(QMouseEvent* e) { emit released(e->button()); }
void VolumeKnob::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    emit focusGained();
}
void VolumeKnob::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    emit focusLost();
}

VolumeTrack::VolumeTrack(QWidget* parent) : QWidget(parent) {}
void VolumeTrack::mousePressEvent(QMouseEvent* e) { emit pressed(e->button(), toTwips(1) * e->position().y()); }
void VolumeTrack::mouseReleaseEvent(QMouseEvent* e) { emit released(e->button()); }

frmVolume::frmVolume()
{
    // Escape leaves like the window manager's close.
    setEscapeCloses(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Lautstärke     Mikrofon"));
    // Wide enough for its title; the design stays in the middle.
    const int width = std::max(toPixels(2910), titleBarWidth(windowTitle()));
    // Half the extra pixel width, back in twips: a title needing 40 pixels more than the design
    // shifts everything right by 20 pixels' worth.
    g_dx = toTwips((width - toPixels(2910)) / 2);
    setFixedSize(width, toPixels(3990));
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);

    const char* icons[2] = {"vol_lautsprecher", "vol_mikrofon"};
    const char* names[2] = {"Lautsprecher", "Mikrofon"};
    for (int i = 0; i < 2; ++i) {
        Picture1[i] = new PictureBox(this, QString::fromUtf8(names[i]));
        Picture1[i]->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        Picture1[i]->setPicture(resourcePicture(QString::fromLatin1(icons[i])));
        place(Picture1[i], kIcon[i]);

        Label1[i] = new QFrame(this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
        place(Label1[i], kRail[i]);

        Label3[i] = new VolumeTrack(this);
        Label3[i]->setObjectName(QStringLiteral("Label3_%1").arg(i));

        picVolume[i] = new VolumeKnob(this);
        picVolume[i]->setObjectName(QStringLiteral("picVolume_%1").arg(i));
        picVolume[i]->setAccessibleName(QString::fromUtf8(i == 0 ? "Lautstärke der Lautsprecher" : "Lautstärke des Mikrofons"));
        place(picVolume[i], kKnob[i]);
        m_top[size_t(i)] = kKnob[i].t;

        connect(picVolume[i], &VolumeKnob::pressed, this, [this, i](Qt::MouseButton b, double y) { picVolume_MouseDown(i, b, y); });
        connect(picVolume[i], &VolumeKnob::moved, this, [this, i](Qt::MouseButtons b, double y) { picVolume_MouseMove(i, b, y); });
        connect(picVolume[i], &VolumeKnob::released, this, [this, i](Qt::MouseButton b) { picVolume_MouseUp(i, b); });
        connect(picVolume[i], &VolumeKnob::focusGained, this, [this, i] {
            m_active = i;
            HighlightKnob(2);
        });
        // Mode 1 restores the face of m_active, which still names the knob losing focus, as Qt
        // sends focus-out before the next focus-in.
        connect(picVolume[i], &VolumeKnob::focusLost, this, [this] { HighlightKnob(1); });
        connect(Label3[i], &VolumeTrack::pressed, this, [this, i](Qt::MouseButton b, double y) { Label3_MouseDown(i, b, y); });
        connect(Label3[i], &VolumeTrack::released, this, [this, i](Qt::MouseButton b) { Label3_MouseUp(i, b); });
    }
    setTabOrder(picVolume[0], picVolume[1]);

    Label2[0] = new QLabel(QStringLiteral("100"), this);
    Label2[0]->setObjectName(QStringLiteral("Label2_0"));
    Label2[0]->setAlignment(Qt::AlignCenter);
    place(Label2[0], kScale);

    Timer1 = new QTimer(this);
    Timer1->setInterval(600);
    connect(Timer1, &QTimer::timeout, this, &frmVolume::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1500);
    connect(Timer2, &QTimer::timeout, this, &frmVolume::Timer2_Timer);
}

frmVolume::~frmVolume()
{
    // Timer2 cannot fire after destruction, so the wait cursor pushed on a release is taken back
    // here.
    if (m_hourglass)
        QApplication::restoreOverrideCursor();
}

void frmVolume::Form_Load()
{
    m_mixer = std::make_unique<clsVolume>();
    // Both sides share the left knob and rail: 285, 900 and 2715 give halfKnob 142, railBottom
    // 3615, tenth 271 and hundredth 27.
    m_scale = VolumeScale::make(kKnob[0].h, kRail[0].t, kRail[0].h);
    for (int i = 0; i < 2; ++i) {
        // Each track spans the rail's range at the knob's width; raising the knob afterwards keeps
        // it on top, so presses on it reach the knob.
        setTwGeometry(Label3[i], kKnob[i].l + g_dx, m_scale.railTop, kKnob[0].w, m_scale.range);
        Label3[i]->raise();
        picVolume[i]->raise();
    }

    clsVolume& mx = *m_mixer;
    const int32_t wMin = mx.MinWaveVolume(), wMax = mx.MaxWaveVolume();
    const int32_t mMin = mx.MinMicVolume();
    int32_t mMax = mx.MaxMicVolume();
    const int32_t w = mx.WaveVolume();
    const int32_t m = mx.MicroVolume();
    if (mMax == 0) {
        // No microphone range: the loudspeaker's stands in.
        mMax = wMax;
        mx.setMicroVolume(mMax);
    }
    // Mixer units per twip: wMin 0 and wMax 65535 give 65535 / 2715, about 24.138.
    m_wFaktor = m_scale.factor(wMin, wMax);
    m_mFaktor = m_scale.factor(mMin, mMax);

    const auto wTop = m_scale.topFor(w, m_wFaktor);
    const auto mTop = wTop ? m_scale.topFor(m, m_mFaktor) : std::nullopt;
    if (!wTop || !mTop) {
        // A range too small for the rail: the knobs stay where they are.
        MsgBox(QStringLiteral("Error an Mikrofon;  Werte:") + QStringLiteral("   Bereich =") + strNumber(m_scale.range)
                   + QStringLiteral("   MFaktor =") + strNumber(m_mFaktor) + QStringLiteral("   MMin =") + strNumber(mMin)
                   + QStringLiteral("   MMax =") + strNumber(mMax),
               vbOKOnly);
        return;
    }
    // E.g. w 32768 with factor 24.138, rounded to 24 in topFor: 3615 - 142 - 1365 = 2108.
    placeKnob(0, *wTop);
    placeKnob(1, *mTop);

    for (int i = 1; i <= 10; ++i) {
        Label2[i] = new QLabel(QString::number(100 - 10 * i), this);
        Label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
        Label2[i]->setAlignment(Qt::AlignCenter);
        // Label i sits i tenths below "100": "90" at 795 + 271 = 1066, "0" at 795 + 2710 = 3505.
        place(Label2[i], {kScale.l, double(roundVb(double(m_scale.tenth) * i + kScale.t)), kScale.w, kScale.h});
        Label2[i]->show();
    }
}

void frmVolume::Form_Unload()
{
    Timer1->stop();
    Timer2->stop();
    if (m_hourglass) {
        m_hourglass = false;
        QApplication::restoreOverrideCursor();
    }
    m_mixer.reset();
}

void frmVolume::placeKnob(int i, double top)
{
    m_top[size_t(i)] = top;
    setTwTop(picVolume[i], top);
}

void frmVolume::ApplyKnob(int i, double top)
{
    // Without a mixer, before Form_Load or after Form_Unload, a move only shifts the knob.
    if (!m_mixer)
        return;
    // Top 2108 at factor 24.138 gives round(24.138 * (3473 - 2108)), about 32949.
    if (i == 0)
        m_mixer->setWaveVolume(m_scale.valueAt(top, m_wFaktor));
    else
        m_mixer->setMicroVolume(m_scale.valueAt(top, m_mFaktor));
}

void frmVolume::HighlightKnob(int mode)
{
    const QPalette pal = QApplication::palette();
    picVolume[m_active]->setFace(mode == 1 ? pal.color(QPalette::Button) : pal.color(QPalette::Light));
}

void frmVolume::PlayDing()
{
    // Started and left alone: the dialog never waits for it.
    m_ding = createPlayback();
    // Each call replaces, and so destroys, the previous playback; the sound plays only if the file
    // renders.
    if (m_ding->renderFile(joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("ding.wav"))))
        m_ding->run();
}

void frmVolume::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        Form::keyPressEvent(e);
    else
        Form_KeyDown(e->key());
}
void frmVolume::keyReleaseEvent(QKeyEvent* e)
{
    // Auto-repeats are skipped: holding a key moves the knob with every repeated press but sounds
    // the test once, at the real release.
    if (!e->isAutoRepeat())
        Form_KeyUp(e->key());
}

void frmVolume::Form_KeyDown(int key)
{
    // Page Up/Down move a tenth, Up/Down a hundredth, Home/End to either end; a step past an end
    // and other keys keep top, yet the knob is placed and the mixer set again.
    const double top = m_scale.afterKey(key, m_top[size_t(m_active)]);
    placeKnob(m_active, top);
    ApplyKnob(m_active, roundVb(top));
}

void frmVolume::Form_KeyUp(int key)
{
    switch (key) {
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home:
    case Qt::Key_Left: case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down:
        if (m_active == 0)
            PlayDing();
        break;
    default:
        break;
    }
}

void frmVolume::picVolume_MouseDown(int i, Qt::MouseButton button, double y)
{
    if (button != Qt::LeftButton)
        return;
    if (!picVolume[i]->hasFocus())
        picVolume[i]->setFocus(Qt::MouseFocusReason);
    m_active = i;
    // The grab point within the knob; DragKnob keeps it under the pointer.
    m_mausY = roundVb(y);
    HighlightKnob(2);
}

void frmVolume::picVolume_MouseMove(int, Qt::MouseButtons buttons, double y)
{
    if (buttons & Qt::LeftButton)
        DragKnob(y);
}

void frmVolume::DragKnob(double y)
{
    // y - m_mausY is how far the pointer left the grab point: grabbed at 140, now at 170, top 2108
    // gives 2138.
    const int32_t n = roundVb(m_top[size_t(m_active)] + y - m_mausY);
    // A move past an end is dropped whole, leaving the knob at its last in-range top rather than
    // at the end.
    if (n < m_scale.topEnd() || n > m_scale.bottomEnd())
        return;
    placeKnob(m_active, n);
    ApplyKnob(m_active, n);
}

void frmVolume::picVolume_MouseUp(int i, Qt::MouseButton button)
{
    // Releases during the 1500 ms wait are ignored, so the hiding and the cursor are set up once.
    if (m_hourglass)
        return;
    if (i == 0 && button == Qt::LeftButton)
        PlayDing();
    picVolume[0]->hide();
    picVolume[1]->hide();
    m_hourglass = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_knopfIndex = i;
    Timer2->start();
}

void frmVolume::Timer2_Timer()
{
    Timer2->stop();
    if (m_hourglass) {
        m_hourglass = false;
        QApplication::restoreOverrideCursor();
    }
    picVolume[0]->show();
    picVolume[1]->show();
    picVolume[m_knopfIndex]->setFocus(Qt::OtherFocusReason);
    m_active = m_knopfIndex; // also where the window system gives no focus
}

void frmVolume::Label3_MouseDown(int i, Qt::MouseButton button, double y)
{
    if (button != Qt::LeftButton)
        return;
    // The knob top that centres the knob on the press: y 1000 in the track gives 1000 + 900 - 142
    // = 1758.
    m_mausY = roundVb(y + m_scale.railTop - m_scale.halfKnob);
    m_knopfIndex = i;
    Timer1->start();
}

void frmVolume::Label3_MouseUp(int, Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        Timer1->stop();
}

void frmVolume::Timer1_Timer()
{
    const int k = m_knopfIndex;
    const int32_t c = roundVb(m_top[size_t(k)]);
    // One full tenth toward the target: top 1980 towards 1758 becomes 1709.
    const int32_t n = m_scale.trackStep(c, m_mausY);
    placeKnob(k, n);
    ApplyKnob(k, n);
    if (k == 0)
        PlayDing();
    // Ends within a tenth of the target, on either side: 1709 is 49 from 1758.
    if (std::abs(n - m_mausY) < m_scale.tenth)
        Timer1->stop();
}

} // namespace zpb
