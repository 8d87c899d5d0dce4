/*
 * Tests the volume stack from the mixer class up to the dialog. clsVolume's clamping and reads run
 * against a FakeMixerHub, and VolumeScale maps between mixer values and knob tops in twips.
 * frmVolume is driven by keys, mouse, track presses and its two timers, while FakeAudio records
 * which sounds play. The fakes are installed before any clsVolume or dialog is built, since
 * construction already reads the mixer and may show a message. The last tests run odd card ranges
 * through scaledMixer and check that the dialog is centred, partly by rerunning this binary on
 * offscreen screens of two sizes.
 */
#include "fakes.h"
#include "shared/platform/alsamixer.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"
#include "voice/clsvolume.h"
#include "voice/frmvolume.h"
#include "voice/volumescale.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <cstdio>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::FakeMixerHub;
using zpb::test::TestEnv;

class VolumeTest : public QObject {
    Q_OBJECT
private slots:
    void clamping_data();
    void clamping();
    void noMixer();
    void noMicrophone();
    void readsAskTheMixer();
    void scale_data();
    void scale();
    void keys_data();
    void keys();
    void dialogLoad();
    void dialogKeysAndDing();
    void dialogDragByMouse();
    void trackPress();
    void trackPressOnTheKnob();
    void releaseRests();
    void rangeTooSmall();
    void dialogWithoutMixer();
    void closingUnloads();
    void escapeLeaves();
    void cardRanges_data();
    void cardRanges();
    void centredOnTheScreen();
    void centredOnScreensOfTwoSizes_data();
    void centredOnScreensOfTwoSizes();
};

// Each row sets the range and presence of both controls, writes one value and lists what the fake
// must receive. Out-of-range values go to the nearest bound, and a missing control receives
// nothing and reports 0 as its bounds.
void VolumeTest::clamping_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("written");
    QTest::addColumn<QList<long>>("sent");
    QTest::newRow("below the minimum") << 100 << 65535 << true << 5 << QList<long>{100};
    QTest::newRow("the minimum") << 100 << 65535 << true << 100 << QList<long>{100};
    QTest::newRow("inside") << 0 << 65535 << true << 30000 << QList<long>{30000};
    QTest::newRow("the maximum") << 0 << 65535 << true << 65535 << QList<long>{65535};
    QTest::newRow("above the maximum") << 0 << 65535 << true << 70000 << QList<long>{65535};
    QTest::newRow("negative range") << -6000 << 0 << true << -9000 << QList<long>{-6000};
    QTest::newRow("control missing: nothing sent") << 0 << 65535 << false << 500 << QList<long>{};
}

void VolumeTest::clamping()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(bool, present);
    QFETCH(int, written);
    QFETCH(QList<long>, sent);
    TestEnv env;
    FakeMixerHub hub;
    hub.install();
    for (auto* c : {&hub.wave(), &hub.mic()}) {
        c->min = min;
        c->max = max;
        c->present = present;
    }
    // Both setters get the same value, so the wave and microphone controls must clamp alike, and
    // no message may appear.
    clsVolume v;
    v.setWaveVolume(written);
    v.setMicroVolume(written);
    QCOMPARE(hub.wave().writes, sent);
    QCOMPARE(hub.mic().writes, sent);
    QCOMPARE(v.MinWaveVolume(), present ? min : 0);
    QCOMPARE(v.MaxMicVolume(), present ? max : 0);
    QVERIFY(env.messages.isEmpty());
}

// A mixer that does not open gives exactly one message at construction. Every getter then returns
// 0, although the fake holds 1234, and neither writes nor reads reach the fake.
void VolumeTest::noMixer()
{
    TestEnv env;
    FakeMixerHub hub;
    hub.opens = false;
    hub.wave().value = 1234;
    hub.install();
    clsVolume v;
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages[0].text, QString("Es wurde kein Sound-Mixer gefunden!"));
    QCOMPARE(env.messages[0].flags, 0);
    for (int x : {v.MinWaveVolume(), v.MaxWaveVolume(), v.MinMicVolume(), v.MaxMicVolume(), v.WaveVolume(), v.MicroVolume()})
        QCOMPARE(x, 0);
    v.setWaveVolume(500);
    QVERIFY(hub.wave().writes.isEmpty());
    QCOMPARE(hub.reads, 0);
}

// The missing microphone reports 0 everywhere, while the wave value still comes through.
void VolumeTest::noMicrophone()
{
    TestEnv env;
    FakeMixerHub hub;
    hub.mic().present = false;
    hub.mic().value = 777;
    hub.wave().value = 4000;
    hub.install();
    clsVolume v;
    QCOMPARE(v.MinMicVolume(), 0);
    QCOMPARE(v.MaxMicVolume(), 0);
    QCOMPARE(v.MicroVolume(), 0);
    QCOMPARE(v.WaveVolume(), 4000);
    QCOMPARE(hub.reads, 1); // the missing control is never asked
    QVERIFY(env.messages.isEmpty());
}

void VolumeTest::readsAskTheMixer()
{
    TestEnv env;
    FakeMixerHub hub;
    hub.install();
    clsVolume v;
    hub.wave().value = 100;
    QCOMPARE(v.WaveVolume(), 100);
    hub.wave().value = 200; // somebody else changed it: no cached value
    QCOMPARE(v.WaveVolume(), 200);
}

// The expected tops match the value divided by a whole factor with the fraction dropped. For 0 to
// 65535 the factor is 24: 65535 / 24 is 2730.6, and 3473 − 2730 is 743, while 32768 / 24 gives
// 1365. For 0 to 271500 the factor is 100, and 27150 / 100 gives 271.
void VolumeTest::scale_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("top");
    // Rail 900..3615, half knob 142: the top end is 758, the bottom end 3473.
    QTest::newRow("full volume, 15 beyond the top end") << 0 << 65535 << 65535 << 743.0;
    QTest::newRow("nothing, bottom end") << 0 << 65535 << 0 << 3473.0;
    QTest::newRow("half") << 0 << 65535 << 32768 << 3473.0 - 1365;
    QTest::newRow("range of 100 per tick") << 0 << 271500 << 27150 << 3473.0 - 271;
}

void VolumeTest::scale()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(double, top);
    // make takes knob height 285, rail top 900 and rail length 2715. halfKnob, tenth and hundredth
    // are the integer parts of 285 / 2, 2715 / 10 and 2715 / 100.
    const VolumeScale s = VolumeScale::make(285, 900, 2715);
    QCOMPARE(s.halfKnob, 142);
    QCOMPARE(s.range, 2715);
    QCOMPARE(s.tenth, 271);
    QCOMPARE(s.hundredth, 27);
    const float f = s.factor(min, max);
    QCOMPARE(s.topFor(value, f).value(), top);
    // And back: the value of a knob position is the rise times the factor.
    QCOMPARE(s.valueAt(s.bottomEnd(), f), 0);
    QCOMPARE(s.valueAt(s.topEnd(), f), roundVb(double(f) * 2715));
}

// Paging moves the knob a tenth (271) and the arrows a hundredth (27). A step that would pass an
// end is not taken at all: 900 − 271 = 629 lies above the top end 758, so the knob stays at 900.
// Home and End jump straight to the ends.
void VolumeTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 2000.0 << 1729.0;
    QTest::newRow("page up near the top end stays") << int(Qt::Key_PageUp) << 900.0 << 900.0;
    // 1029 − 271 is exactly 758, so landing right on the end is allowed.
    QTest::newRow("page up to exactly the top end") << int(Qt::Key_PageUp) << 1029.0 << 758.0;
    QTest::newRow("home from near the top") << int(Qt::Key_Home) << 900.0 << 758.0;
    QTest::newRow("end") << int(Qt::Key_End) << 900.0 << 3473.0;
    QTest::newRow("page down near the bottom stays") << int(Qt::Key_PageDown) << 3300.0 << 3300.0;
    QTest::newRow("up") << int(Qt::Key_Up) << 2000.0 << 1973.0;
    QTest::newRow("down") << int(Qt::Key_Down) << 2000.0 << 2027.0;
    QTest::newRow("down at the bottom stays") << int(Qt::Key_Down) << 3473.0 << 3473.0;
    QTest::newRow("a letter") << int(Qt::Key_A) << 2000.0 << 2000.0;
}

void VolumeTest::keys()
{
    QFETCH(int, key);
    QFETCH(double, from);
    QFETCH(double, to);
    QCOMPARE(VolumeScale::make(285, 900, 2715).afterKey(key, from), to);
}

namespace {
// Holds the fakes for one dialog test. open shows the dialog, which returns at once unless modal
// blocking is on, and makes it the active window.
struct Dialog {
    TestEnv env;
    FakeMixerHub hub;
    FakeAudio audio;
    Dialog(long wave = 0, long mic = 32768)
    {
        hub.wave().value = wave;
        hub.mic().value = mic;
        hub.install();
        audio.install();
    }
    // The windows go before the fakes they may still call.
    ~Dialog() { Forms::unloadAll(true); }
    frmVolume& open()
    {
        frmVolume& d = Forms::get<frmVolume>();
        d.ShowModal();
        QApplication::setActiveWindow(&d); // focus moves between the knobs only in the active window
        return d;
    }
};
} // namespace

// Loading reads both controls and places the knobs without writing. 65535 puts knob 0 15 twips
// above the top end, and 32768 puts knob 1 1365 twips above the bottom end. The 15-twip tolerances
// on widget positions allow for rounding to whole pixels.
void VolumeTest::dialogLoad()
{
    Dialog t(65535, 32768);
    frmVolume& d = t.open();
    QCOMPARE(d.windowTitle(), QString("Lautstärke     Mikrofon"));
    QCOMPARE(d.knobTop(0), 743.0);
    QCOMPARE(d.knobTop(1), 3473.0 - 1365);
    QVERIFY(std::abs(twTop(d.picVolume[1]) - (3473.0 - 1365)) < 15);
    QCOMPARE(d.Label2[10]->text(), QString("0"));
    QCOMPARE(d.Label2[1]->text(), QString("90"));
    QVERIFY(std::abs(twTop(d.Label2[1]) - 1066) < 15);
    QVERIFY(std::abs(twTop(d.Label2[10]) - 3505) < 15);
    QVERIFY(d.Label2[10]->isVisible());
    QCOMPARE(d.activeKnob(), 0);
    QVERIFY(t.env.messages.isEmpty());
    QVERIFY(t.hub.wave().writes.isEmpty()); // loading sets nothing
}

// Home on knob 0 moves it to the top end, writes the value of that place and plays ding.wav once.
void VolumeTest::dialogKeysAndDing()
{
    Dialog t(0, 0);
    frmVolume& d = t.open();
    QTest::keyClick(d.picVolume[0], Qt::Key_Home);
    QCOMPARE(d.knobTop(0), 758.0);
    QCOMPARE(t.hub.wave().writes.last(), long(roundVb(double(d.scale().factor(0, 65535)) * 2715)));
    QCOMPARE(t.audio.played.size(), 1);
    QVERIFY(t.audio.played[0].endsWith("Toene/ding.wav"));

    // Any key sends the value again without moving the knob.
    const int before = t.hub.wave().writes.size();
    d.Form_KeyDown(Qt::Key_X);
    QCOMPARE(t.hub.wave().writes.size(), before + 1);
    QCOMPARE(t.hub.wave().writes.last(), t.hub.wave().writes[before - 1]);
    d.Form_KeyUp(Qt::Key_X);
    QCOMPARE(t.audio.played.size(), 1); // only the arrow and paging keys ring

    // The microphone knob: its volume, no test sound.
    d.picVolume[1]->setFocus();
    QCOMPARE(d.activeKnob(), 1);
    QTest::keyClick(d.picVolume[1], Qt::Key_PageUp);
    QCOMPARE(d.knobTop(1), 3473.0 - 271);
    QCOMPARE(t.hub.mic().writes.last(), long(roundVb(double(d.scale().factor(0, 65535)) * 271)));
    QCOMPARE(t.audio.played.size(), 1);
}

// Moves are measured from the y of the press, so a move 1000 twips up lifts the knob from 3473 to
// 2473.
void VolumeTest::dialogDragByMouse()
{
    Dialog t(0, 0);
    frmVolume& d = t.open();
    d.picVolume_MouseDown(0, Qt::LeftButton, 100);
    d.picVolume_MouseMove(0, Qt::LeftButton, 100 - 1000);
    QCOMPARE(d.knobTop(0), 3473.0 - 1000);
    QCOMPARE(t.hub.wave().writes.last(), long(roundVb(double(d.scale().factor(0, 65535)) * 1000)));
    // Beyond the rail's end it does not follow.
    d.picVolume_MouseMove(0, Qt::LeftButton, 100 + 2000);
    QCOMPARE(d.knobTop(0), 3473.0 - 1000);
    // Moving without the button held moves nothing.
    d.picVolume_MouseMove(0, Qt::NoButton, 100 - 200);
    QCOMPARE(d.knobTop(0), 3473.0 - 1000);

    // The real mouse on the microphone knob.
    QWidget* knob = d.picVolume[1];
    const QPoint start(knob->width() / 2, knob->height() / 2);
    QTest::mousePress(knob, Qt::LeftButton, {}, start);
    QCOMPARE(d.activeKnob(), 1);
    // A real drag's move event has no button of its own but the left button held in buttons.
    // Moving 20 pixels up must lift the knob by 20 pixels' worth of twips.
    QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(0, 20)), knob->mapToGlobal(QPointF(start - QPoint(0, 20))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(knob, &move);
    QCOMPARE(d.knobTop(1), 3473.0 - 20 * twipsPerPixel());
    QVERIFY(!t.hub.mic().writes.isEmpty());
}

// A press on a rail aims that knob at the press point, and y 0 on the track is the rail's top.
// Timer1 then fires every 600 ms, moving the knob a tenth per tick and writing once per tick, and
// stops when the knob is within a tenth of the aim.
void VolumeTest::trackPress()
{
    Dialog t(0, 0);
    frmVolume& d = t.open();
    QCOMPARE(d.activeKnob(), 0);
    // Aim at the top of the microphone's rail: the knob climbs a tenth per tick.
    d.Label3_MouseDown(1, Qt::LeftButton, 0);
    QVERIFY(d.Timer1->isActive());
    QCOMPARE(d.Timer1->interval(), 600);
    d.Timer1_Timer();
    QCOMPARE(d.knobTop(1), 3473.0 - 271);
    QCOMPARE(t.hub.mic().writes.size(), 1);
    // At most twenty ticks are allowed; from 3473 the knob needs about ten tenths to get near 758.
    for (int i = 0; i < 20 && d.Timer1->isActive(); ++i)
        d.Timer1_Timer();
    QVERIFY(!d.Timer1->isActive());
    QVERIFY(std::abs(d.knobTop(1) - 758) < 271);
    QVERIFY(t.audio.played.isEmpty()); // no test sound for the microphone
    QCOMPARE(d.activeKnob(), 0);       // the focus stays
    QVERIFY(t.hub.wave().writes.isEmpty());

    // Releasing the button stops the stepping.
    d.Label3_MouseDown(0, Qt::LeftButton, 2000);
    d.Label3_MouseUp(0, Qt::LeftButton);
    QVERIFY(!d.Timer1->isActive());
}

void VolumeTest::trackPressOnTheKnob()
{
    Dialog t(0, 0);
    frmVolume& d = t.open();
    // The knob stands at 3473: a press at 3473 + 142 - 900 aims right at it.
    d.Label3_MouseDown(0, Qt::LeftButton, 3473 + 142 - 900);
    // One tick at the knob's own place moves nothing, writes the current value 0 once, stops the
    // timer and, for knob 0, rings.
    d.Timer1_Timer();
    QCOMPARE(d.knobTop(0), 3473.0);
    QCOMPARE(t.hub.wave().writes, QList<long>{0});
    QVERIFY(!d.Timer1->isActive());
    QCOMPARE(t.audio.played.size(), 1);
}

// Releasing a knob rests the dialog for 1500 ms: both knobs are hidden, the wait cursor is set and
// further releases are ignored. Timer2 ends the rest and gives the focus to the knob that was
// released. Releasing knob 1 plays nothing.
void VolumeTest::releaseRests()
{
    Dialog t;
    frmVolume& d = t.open();
    d.picVolume_MouseDown(1, Qt::LeftButton, 10);
    d.picVolume_MouseUp(1, Qt::LeftButton);
    QVERIFY(d.picVolume[0]->isHidden());
    QVERIFY(d.picVolume[1]->isHidden());
    QVERIFY(d.Timer2->isActive());
    QCOMPARE(d.Timer2->interval(), 1500);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    d.picVolume_MouseUp(0, Qt::LeftButton); // while resting: nothing
    QVERIFY(t.audio.played.isEmpty());
    d.Timer2_Timer();
    QVERIFY(!d.Timer2->isActive());
    QVERIFY(!d.picVolume[0]->isHidden());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(d.activeKnob(), 1);
    // The loudspeaker knob's release rings.
    d.picVolume_MouseUp(0, Qt::LeftButton);
    QCOMPARE(t.audio.played.size(), 1);
    // The second rest is ended too, so the override cursor it set is taken back before the next
    // test.
    d.Timer2_Timer();
}

// A microphone range of 1000 over a 2715 rail gives a factor of .3683241, below one half. The
// dialog then shows the values, keeps both knobs at their design place 1980 and creates no
// Label2[1].
void VolumeTest::rangeTooSmall()
{
    Dialog t;
    t.hub.mic().max = 1000; // under half the rail: the factor rounds to 0
    frmVolume& d = t.open();
    QCOMPARE(t.env.messages.size(), 1);
    QCOMPARE(t.env.messages[0].text,
             QString("Error an Mikrofon;  Werte:   Bereich = 2715   MFaktor = .3683241   MMin = 0   MMax = 1000"));
    QCOMPARE(d.knobTop(0), 1980.0); // design places
    QCOMPARE(d.knobTop(1), 1980.0);
    QVERIFY(!d.Label2[1]);
    // The knobs still move; the microphone's value is clamped by the class.
    d.picVolume[1]->setFocus();
    d.Form_KeyDown(Qt::Key_Home);
    // Home asks for far more than 1000, and clsVolume clamps the request to the control's maximum.
    QCOMPARE(t.hub.mic().writes.last(), 1000L);
}

// Without a mixer, the dialog shows clsVolume's message and then its own with all values 0, and
// keys write nothing.
void VolumeTest::dialogWithoutMixer()
{
    Dialog t;
    t.hub.opens = false;
    frmVolume& d = t.open();
    QCOMPARE(t.env.messages.size(), 2);
    QCOMPARE(t.env.messages[0].text, QString("Es wurde kein Sound-Mixer gefunden!"));
    QCOMPARE(t.env.messages[1].text, QString("Error an Mikrofon;  Werte:   Bereich = 2715   MFaktor = 0   MMin = 0   MMax = 0"));
    d.Form_KeyDown(Qt::Key_Home);
    QVERIFY(t.hub.wave().writes.isEmpty());
}

// close unloads the form through the event loop, hence processEvents before the check. The
// reopened dialog reads 65535 through a new clsVolume and puts the knob at 743.
void VolumeTest::closingUnloads()
{
    Dialog t;
    frmVolume& d = t.open();
    QVERIFY(d.mixer());
    d.close();
    QApplication::processEvents();
    QVERIFY(!Forms::isLoaded<frmVolume>());
    // A new opening makes a new mixer object with a new lookup.
    t.hub.wave().value = 65535;
    QCOMPARE(t.open().knobTop(0), 743.0);
}

// With blocking on, ShowModal returns only when the dialog is left, so the zero-delay timer
// presses Escape from inside the dialog's own loop.
void VolumeTest::escapeLeaves()
{
    Dialog t(65535, 32768);
    // As the program opens it: the caller waits until the dialog is left.
    Forms::setModalBlocking(true);
    double before = -1;
    bool pressed = false;
    QTimer::singleShot(0, [&] {
        frmVolume& d = Forms::get<frmVolume>();
        QApplication::setActiveWindow(&d);
        before = d.knobTop(0);
        // Without a focused widget, the key goes to the dialog itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&d), Qt::Key_Escape);
        pressed = true;
    });
    // Should Escape not leave, the test ends the dialog itself and fails.
    QTimer::singleShot(5000, [] {
        if (Forms::isLoaded<frmVolume>())
            Forms::get<frmVolume>().Hide();
    });
    Forms::get<frmVolume>().ShowModal();
    Forms::setModalBlocking(false);
    QVERIFY(pressed);
    QApplication::processEvents();
    QVERIFY(!Forms::isLoaded<frmVolume>());
    // Left as it was: the knob did not move on the way out.
    QCOMPARE(t.open().knobTop(0), before);
}

// The ranges include a small one of 32 steps, negative ones, one that crosses zero, and one of
// 65537 steps, more than the dialog's 65536 values.
void VolumeTest::cardRanges_data()
{
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::newRow("0-31") << 0 << 31;
    QTest::newRow("0-87") << 0 << 87;
    QTest::newRow("0-127") << 0 << 127;
    QTest::newRow("0-65535") << 0 << 65535;
    QTest::newRow("0-65536, the sound server") << 0 << 65536;
    QTest::newRow("-127-0") << -127 << 0;
    QTest::newRow("-6000-0") << -6000 << 0;
    QTest::newRow("-20-107") << -20 << 107;
}

// Whatever the card's range, the dialog works in 0-65535: it opens without
// an error, its knobs stand for the card's volumes, and every value it can
// set reaches the card inside its range and reads back as set.
void VolumeTest::cardRanges()
{
    QFETCH(int, lo);
    QFETCH(int, hi);
    Dialog t;
    // Every mixer the factory makes wraps what t.hub.make() returns with scaledMixer, and all of
    // them share the one memory object, so a value set in one opening can be read in the next.
    auto memory = std::make_shared<MixerMemory>();
    setMixerFactory([&] { return scaledMixer(t.hub.make(), memory); });
    for (auto* c : {&t.hub.wave(), &t.hub.mic()}) {
        c->min = lo;
        c->max = hi;
    }
    t.hub.wave().value = hi;
    t.hub.mic().value = lo;
    frmVolume& d = t.open();
    QVERIFY2(t.env.messages.isEmpty(), qPrintable(t.env.messages.value(0).text));
    QVERIFY(d.Label2[10] && d.Label2[10]->isVisible());
    QCOMPARE(d.knobTop(0), 743.0); // loudest: the top end as for 0-65535
    QCOMPARE(d.knobTop(1), 3473.0);

    // Every knob place, top to bottom.
    clsVolume& mx = *d.mixer();
    const float f = d.scale().factor(mx.MinWaveVolume(), mx.MaxWaveVolume());
    long lastCard = hi;
    // For each twip from the top end to the bottom end, the card value must stay within range and
    // never rise, and each value must read back exactly. The walk ends at lo.
    for (int top = int(d.scale().topEnd()); top <= d.scale().bottomEnd(); ++top) {
        const int32_t v = d.scale().valueAt(top, f);
        mx.setWaveVolume(v);
        const long card = t.hub.wave().value;
        QVERIFY2(card >= lo && card <= lastCard, qPrintable(QString("%1 -> %2").arg(v).arg(card)));
        lastCard = card;
        QCOMPARE(mx.WaveVolume(), v);
    }
    QCOMPARE(lastCard, long(lo));
    mx.setWaveVolume(65535);
    QCOMPARE(t.hub.wave().value, long(hi));

    // Set in one opening, read in the next.
    d.picVolume[1]->setFocus();
    QTest::keyClick(d.picVolume[1], Qt::Key_PageUp);
    const int32_t micSet = d.scale().valueAt(d.knobTop(1), f);
    d.close();
    QApplication::processEvents();
    QCOMPARE(t.open().mixer()->MicroVolume(), micSet);

    // A step set by another program reads as its nearest value, which sets
    // that step again.
    clsVolume fresh;
    // Every card step is read and written back, and the two ends must read as 0 and 65535.
    for (long card = lo; card <= hi; ++card) {
        t.hub.mic().value = card;
        const int32_t v = fresh.MicroVolume();
        QVERIFY(v >= 0 && v <= 65535);
        if (card == lo || card == hi)
            QCOMPARE(v, card == lo ? 0 : 65535);
        fresh.setMicroVolume(v);
        // More steps than values: a neighbour may share the value.
        if (hi - lo <= 65535)
            QCOMPARE(t.hub.mic().value, card);
        else
            QVERIFY(std::abs(t.hub.mic().value - card) <= 1);
    }
}

// Centred on whatever screen the test runs on.
void VolumeTest::centredOnTheScreen()
{
    // The line is printed in a fixed form for centredOnScreensOfTwoSizes to parse, and it is
    // flushed because stdout into a pipe is buffered.
    Dialog t;
    frmVolume& d = t.open();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect at = d.frameGeometry();
    std::printf("zpb-geometry %d %d %d %d %d %d\n", screen.width(), screen.height(), at.x(), at.y(), at.width(), at.height());
    std::fflush(stdout);
    QVERIFY(screen.contains(at));
    QVERIFY(std::abs(at.center().x() - screen.center().x()) <= 10);
    QVERIFY(std::abs(at.center().y() - screen.center().y()) <= 20);
}

void VolumeTest::centredOnScreensOfTwoSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("800 x 600") << QSize(800, 600);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
}

// The check above run again by a copy of this test on a screen of each size.
void VolumeTest::centredOnScreensOfTwoSizes()
{
    // The offscreen platform reads one screen of the row's size at 96 dpi from a JSON file, and
    // this test binary is started again with only centredOnTheScreen. The screen size it prints
    // must equal the row's, which proves the file took effect.
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString config = dir.filePath("screen.json");
    const QJsonObject screen{{"name", "zpb"},       {"x", 0},           {"y", 0}, {"width", size.width()},
                             {"height", size.height()}, {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1}};
    TestEnv::writeBytes(config, QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"centredOnTheScreen"});
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(child.exitCode() == 0, qPrintable(out + child.readAllStandardError()));
    // The dialog's position may be negative, hence the optional minus signs.
    const QRegularExpressionMatch m = QRegularExpression("zpb-geometry (\\d+) (\\d+) (-?\\d+) (-?\\d+) (\\d+) (\\d+)").match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    QCOMPARE(QSize(m.captured(1).toInt(), m.captured(2).toInt()), size);
    const QRect at(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    QVERIFY2(std::abs(at.center().x() - size.width() / 2) <= 10 && std::abs(at.center().y() - size.height() / 2) <= 20,
             qPrintable(out));
}

QTEST_MAIN(VolumeTest)
#include "tst_volume.moc"
