#pragma once
// The building blocks of the matching windows: control makers, the sentence
// box whose clicks reach the window, the answer label, and what every
// matching window does alike (sounds, grading, a message for the teacher).

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLabel>
#include <QTimer>

namespace zpb::matching {

// Design sizes in twips.
constexpr double kArrow = 975;
constexpr double kBackW = 1575, kBackH = 1095;
constexpr double kBeetleW = 810, kBeetleH = 345;

Button* makeButton(QWidget* parent, const QString& name, const QString& accessible, const QString& picture,
                   double w, double h, const QString& caption = {});
PictureBox* makePicture(QWidget* parent, const QString& name, const QString& accessible, const QString& picture,
                        double w, double h);
// "zurück" at (200, 200).
Button* makeBack(QWidget* parent);
// A single-shot-by-hand timer: the tick handler switches it off.
QTimer* makeTimer(QObject* parent, int ms);

// The pointer over sentence boxes and answer labels.
QCursor handCursor();

// A read-only rich-text box of the children's font whose click reaches the
// window: the text widget's viewport would take the mouse press itself.
class SentenceBox : public RichTextBox {
    Q_OBJECT
public:
    explicit SentenceBox(QWidget* parent = nullptr);
    // The pointer the box shows.
    QCursor MouseIcon() const;
    void setMouseIcon(const QCursor& c);
    // A long sentence takes smaller type: both its lines show in the box.
    void setText(const QString& text);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// An answer word: one line, sized to its caption.
class AnswerLabel : public QLabel {
    Q_OBJECT
public:
    explicit AnswerLabel(QWidget* parent = nullptr);
    void setCaption(const QString& caption);
    QString Caption() const { return text(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    // The second press of a double click is no further answer.
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// The text formatting the gap windows give a dealt task: a small indent of
// the whole text, selection cleared afterwards.
void formatTaskText(RichTextBox* box, int indentTwips);

// 16-bit counters that stop at their top instead of wrapping.
void countUp(int16_t& counter);

// Hands the run to the grading (Form2.Memosichern). Tests may replace it.
void grade();
void setGradingHook(std::function<void()> hook);

// A message box for the teacher about broken content.
void tellTeacher(const QString& text);

// Content that cannot be shown: tells the teacher, then leaves through
// `leave`, graded like "zurück" once the child has done something in this
// run, else without a grade.
void leaveBroken(const QString& problem, const std::function<void(bool graded)>& leave);

QString episodePicture(int streich, int number);
// Toene/<Tonordner>/qxa-<n>.mp3: the spoken sentence n.
QString sentenceSound(int number);
// Toene/LT/<code>.mp3
QString hintSound(const QString& code);

} // namespace zpb::matching
