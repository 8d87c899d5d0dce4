/*
 * Builds the shared controls of the matching windows, giving each its object name, its optional
 * picture and a design size at (0, 0) that the window's layout later moves. The sentence box and
 * the answer label take a left press themselves, emit clicked() and swallow the other mouse
 * events, so no text is selected. grade(), leaveBroken() and the path helpers read and report the
 * program-wide state from G(): leaveBroken() tells the teacher first and then leaves, graded only
 * once the child has done something in this run.
 */
#include "matching/parts.h"

#include "selection/form2.h"
#include "shared/state.h"
#include "shared/textfile.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace zpb::matching {

Button* makeButton(QWidget* parent, const QString& name, const QString& accessible, const QString& picture,
                   double w, double h, const QString& caption)
{
    auto* b = new Button(caption, parent);
    b->setObjectName(name);
    // An empty accessible name or picture leaves the button's default in place rather than setting
    // an empty one.
    if (!accessible.isEmpty())
        b->setAccessibleName(accessible);
    if (!picture.isEmpty())
        b->setPicture(resourcePicture(picture));
    // Only the size matters here; the layout of each window gives the place.
    setTwGeometry(b, 0, 0, w, h);
    return b;
}

PictureBox* makePicture(QWidget* parent, const QString& name, const QString& accessible, const QString& picture,
                        double w, double h)
{
    auto* p = new PictureBox(parent, accessible);
    p->setObjectName(name);
    if (!picture.isEmpty())
        p->setPicture(resourcePicture(picture));
    setTwGeometry(p, 0, 0, w, h);
    return p;
}

Button* makeBack(QWidget* parent)
{
    Button* b = makeButton(parent, QStringLiteral("Command6"), QString(), QStringLiteral("zurueck"), kBackW, kBackH,
                           QString::fromUtf8("zurück"));
    b->setFont(childFont(18));
    // Unlike the other made controls, "zurück" gets its final corner place here as well as its
    // size.
    setTwGeometry(b, 200, 200, kBackW, kBackH);
    return b;
}

QTimer* makeTimer(QObject* parent, int ms)
{
    auto* t = new QTimer(parent);
    t->setInterval(ms);
    return t;
}

QCursor handCursor()
{
    const QPixmap p = resourcePicture(QStringLiteral("zeiger"));
    // Without the picture the system's pointing hand is used; with it, the hotspot sits 12 pixels
    // in and 1 down on the picture.
    return p.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(p, 12, 1);
}

SentenceBox::SentenceBox(QWidget* parent) : RichTextBox(parent)
{
    setReadOnly(true);
    setFont(childFont(18));
    // Together with read-only and no focus, the box can neither be edited nor show a caret or
    // selection.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
}

QCursor SentenceBox::MouseIcon() const { return viewport()->cursor(); }

void SentenceBox::setMouseIcon(const QCursor& c) { viewport()->setCursor(c); }

// The text widget handles its viewport's mouse events in these functions;
// a press reports the click and nothing selects text.
void SentenceBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked();
    e->accept();
}

void SentenceBox::setText(const QString& text)
{
    RichTextBox::setText(text);
    // The font fit runs again after each new text, and again on each resize, because either one
    // changes how much room the sentence has.
    fitChildFont(this, 18, 10);
}

void SentenceBox::resizeEvent(QResizeEvent* e)
{
    RichTextBox::resizeEvent(e);
    fitChildFont(this, 18, 10);
}

void SentenceBox::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void SentenceBox::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
void SentenceBox::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

AnswerLabel::AnswerLabel(QWidget* parent) : QLabel(parent)
{
    setFont(childFont(18));
    setStyleSheet(QStringLiteral("QLabel { background-color: white; color: black; border: 1px solid black; }"));
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void AnswerLabel::setCaption(const QString& caption)
{
    setText(caption);
    // The label takes its caption's size at once, so a layout that reads its width and height
    // right after gets the new values.
    adjustSize();
}

void AnswerLabel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked();
    e->accept();
}

void AnswerLabel::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

void formatTaskText(RichTextBox* box, int indentTwips)
{
    QTextCursor c(box->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    // The indent is given in twips and turned into pixels, then merged into every block of the
    // document so each paragraph moves in alike.
    f.setLeftMargin(toPixels(indentTwips));
    c.mergeBlockFormat(f);
    // Clearing the selection afterwards leaves no text highlighted by the select-all above.
    box->setSelStart(0);
    box->setSelLength(0);
}

void countUp(int16_t& counter)
{
    // At 32767 the counter stays put instead of wrapping to a negative value.
    if (counter < 32767)
        ++counter;
}

namespace {
std::function<void()>& gradingHook()
{
    // A function-local static, so the hook exists before the first call to grade() or
    // setGradingHook().
    static std::function<void()> hook;
    return hook;
}
} // namespace

void grade()
{
    // A set hook replaces the grading entirely; with no hook, Form2's Memosichern runs.
    if (gradingHook())
        gradingHook()();
    else
        Forms::get<Form2>().Memosichern();
}

void setGradingHook(std::function<void()> hook) { gradingHook() = std::move(hook); }

void tellTeacher(const QString& text) { MsgBox(text, vbExclamation); }

void leaveBroken(const QString& problem, const std::function<void(bool graded)>& leave)
{
    tellTeacher(problem);
    const ProgramState& g = G();
    // Graded when any of pages viewed, right answers or misses is nonzero; with all three at zero,
    // leave(false) skips the grade.
    leave(g.BetrachteteSeiten != 0 || g.RichtigeLoesungen != 0 || g.Fehlversuche != 0);
}

QString episodePicture(int streich, int number)
{
    // The episode number is stored from 0 but its file names count from 1: Streich 0 and picture 3
    // give "1streich-3.jpg" in Bilder.
    return joinPath(G().Programmordner, QStringLiteral("Bilder"),
                    QStringLiteral("%1streich-%2.jpg").arg(streich + 1).arg(number));
}

QString sentenceSound(int number)
{
    return joinPath(G().Programmordner, QStringLiteral("Toene"), G().Tonordner,
                    QStringLiteral("qxa-%1.mp3").arg(number));
}

QString hintSound(const QString& code)
{
    return joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("LT"), code + QStringLiteral(".mp3"));
}

} // namespace zpb::matching
