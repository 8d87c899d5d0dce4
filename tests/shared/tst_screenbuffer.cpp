// A hidden window gives its platform window and screen buffer back and comes
// back from its next show as it was.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "support/testenv.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

// A form whose controls carry state that must outlive a released screen buffer: a list selection,
// a text, a shape's fill, a loaded picture and a running timer. It counts its activations and
// timer ticks so the tests can see that both go on.
class Screen : public Form {
    Q_OBJECT
public:
    Screen()
    {
        makeExerciseScreen(this);
        list = new ListBox(this);
        list->setGeometry(400, 100, 200, 100);
        list->AddItem("eins");
        list->AddItem("zwei");
        text = new RichTextBox(this);
        text->setGeometry(400, 300, 300, 100);
        mark = new Shape(Shape::Rectangle, this);
        // The shape covers window pixels 100..149 in each direction, so the probe at (120, 120)
        // lands inside it.
        mark->setGeometry(100, 100, 50, 50);
        photo = new PictureBox(this);
        // The picture covers 700..739 across and 100..129 down, so the probe at (720, 115) lands
        // inside it.
        photo->setGeometry(700, 100, 40, 30);
        timer = new QTimer(this);
        timer->setInterval(5);
        // Ticks every 5 ms once started; a count that still rises after the second show proves the
        // timer runs again.
        connect(timer, &QTimer::timeout, this, [this] { ++ticks; });
    }
    // Counts each activation, so one show and then another gives 2.
    void Form_Activate() override { ++activations; }

    ListBox* list;
    RichTextBox* text;
    Shape* mark;
    PictureBox* photo;
    QTimer* timer;
    int ticks = 0;
    int activations = 0;
};

// An empty form, used only as a modal dialog over Screen.
class Dialog : public Form {
    Q_OBJECT
};

class ScreenBufferTest : public QObject {
    Q_OBJECT
private slots:
    void hiddenWindowIsReleasedAndComesBackAsItWas();
    void modalWindowIsModalAgain();
    void shownAgainBeforeTheReleaseKeepsItsWindow();
    void preparedWindowIsShownAsItIsOrGivenBack();
};

namespace {
QColor screenPixel(Form& w, QPoint at)
{
    // Grabs one screen pixel at a point given in window coordinates; callers wrap it in QTRY
    // because painting lands after the show returns.
    return w.screen()->grabWindow(w.winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}
} // namespace

void ScreenBufferTest::hiddenWindowIsReleasedAndComesBackAsItWas()
{
    TestEnv env;
    Screen& w = Forms::get<Screen>();
    // The low byte is red here, as the comparison with Qt::red confirms.
    w.mark->setFillColor(0x0000FF); // red
    QImage photo(40, 30, QImage::Format_RGB32);
    // JPEG is lossy, so the later check only asks for a strong blue instead of an exact colour.
    photo.fill(Qt::blue);
    QVERIFY(photo.save(env.programDir + "/photo.jpg"));
    QVERIFY(w.photo->LoadPicture(env.programDir + "/photo.jpg"));
    w.Show();
    QTRY_COMPARE(screenPixel(w, {120, 120}), QColor(Qt::red));
    w.list->setListIndex(1);
    w.text->setText("Hallo");
    w.timer->start();
    // A QPointer turns null when its QWindow is destroyed, which is how the release is seen below.
    QPointer<QWindow> before = w.windowHandle();
    // Waits until the picture has actually been painted from the file, so its first decode happens
    // before the hide.
    QTRY_VERIFY(w.photo->paintedFile().endsWith("photo.jpg"));

    w.Hide();
    // The release is deferred: right after the hide the buffer is still held.
    QVERIFY(!w.screenBufferReleased());
    QTRY_VERIFY(w.screenBufferReleased());
    QVERIFY(before.isNull());
    QVERIFY(!w.windowHandle());
    // Nor are its pictures kept decoded: they are decoded again when shown.
    const int decodes = Pictures::decodeCount();

    // Changed while hidden: the new buffer shows the change.
    w.mark->setFillColor(0x00FF00); // green
    w.Show();
    QVERIFY(w.windowHandle());
    QVERIFY(!w.screenBufferReleased());
    QVERIFY(w.windowHandle()->windowStates() & Qt::WindowFullScreen);
    QCOMPARE(w.geometry(), w.screen()->geometry());
    // One activation per show: the first show and this one.
    QCOMPARE(w.activations, 2);
    QCOMPARE(w.list->ListIndex(), 1);
    QCOMPARE(w.text->Text(), QString("Hallo"));
    QVERIFY(w.timer->isActive());
    const int ticks = w.ticks;
    QTRY_VERIFY(w.ticks > ticks);
    QTRY_COMPARE(screenPixel(w, {120, 120}), QColor(Qt::green));
    // Exactly one decode for the one picture, counted from just after the release.
    QCOMPARE(Pictures::decodeCount(), decodes + 1);
    QVERIFY(screenPixel(w, {720, 115}).blue() > 200);
}

void ScreenBufferTest::modalWindowIsModalAgain()
{
    TestEnv env;
    Screen& screen = Forms::get<Screen>();
    screen.Show();
    Dialog& d = Forms::get<Dialog>();
    d.resize(300, 200);
    d.ShowModal();
    d.Hide();
    QTRY_VERIFY(d.screenBufferReleased());
    QCOMPARE(Forms::top(), &screen);
    // Baseline, so the check below counts only the activation that comes from the dialog's second
    // hide.
    const int activations = screen.activations;

    d.ShowModal();
    QVERIFY(d.isModalOpen());
    QCOMPARE(Forms::top(), &d);
    QCOMPARE(d.windowHandle()->modality(), Qt::ApplicationModal);
    QCOMPARE(d.size(), QSize(300, 200));
    d.Hide();
    QCOMPARE(screen.activations, activations + 1);
}

void ScreenBufferTest::shownAgainBeforeTheReleaseKeepsItsWindow()
{
    TestEnv env;
    Screen& w = Forms::get<Screen>();
    w.Show();
    QPointer<QWindow> before = w.windowHandle();
    w.Hide();
    // The show comes 500 ms after the hide, which the test expects to be before the deferred
    // release; the further 1000 ms wait shows the release stays cancelled.
    QTest::qWait(500);
    w.Show();
    QTest::qWait(1000);
    QVERIFY(!w.screenBufferReleased());
    QVERIFY(!before.isNull());
    QCOMPARE(w.windowHandle(), before.data());
    QVERIFY(w.isVisible());
}

void ScreenBufferTest::preparedWindowIsShownAsItIsOrGivenBack()
{
    TestEnv env;
    Screen& w = Forms::get<Screen>();
    w.mark->setFillColor(0x0000FF); // red
    w.Show();
    QTRY_COMPARE(screenPixel(w, {120, 120}), QColor(Qt::red));
    w.Hide();
    // Releases at once, without waiting for the deferred release.
    w.releaseScreenBuffer();
    QVERIFY(w.screenBufferReleased());

    // Made ready while hidden: a platform window, full screen, not shown.
    w.mark->setFillColor(0x00FF00); // green
    // The argument acts as a time limit in milliseconds: with 10, as below, the prepared window is
    // given back when no show comes in time.
    w.prepareShow(60000);
    QVERIFY(!w.screenBufferReleased());
    QPointer<QWindow> prepared = w.windowHandle();
    QVERIFY(prepared);
    QVERIFY(prepared->windowStates() & Qt::WindowFullScreen);
    QVERIFY(!w.isVisible());
    QVERIFY(!prepared->isVisible());
    const int activations = w.activations;
    // Its show uses that window and paints the whole of it.
    w.Show();
    QCOMPARE(w.windowHandle(), prepared.data());
    QCOMPARE(w.geometry(), w.screen()->geometry());
    QCOMPARE(w.activations, activations + 1);
    QTRY_COMPARE(screenPixel(w, {120, 120}), QColor(Qt::green));

    // Not shown in time: given back again.
    w.Hide();
    w.releaseScreenBuffer();
    w.prepareShow(10);
    QVERIFY(!w.screenBufferReleased());
    QTRY_VERIFY(w.screenBufferReleased());
    QVERIFY(!w.windowHandle());
    // A window on show is left as it is.
    w.Show();
    prepared = w.windowHandle();
    w.prepareShow(10);
    // Waits past the 10 ms limit to show that a visible window is not given back.
    QTest::qWait(50);
    QCOMPARE(w.windowHandle(), prepared.data());
    QVERIFY(!w.screenBufferReleased());
}

QTEST_MAIN(ScreenBufferTest)
#include "tst_screenbuffer.moc"
