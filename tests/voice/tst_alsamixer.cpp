// The volume dialog over ALSA's real simple mixer on a card of small range
// (the control plugin in alsactl_plugin.cpp stands in for the card).

#include "shared/platform/alsamixer.h"
#include "support/testenv.h"
#include "voice/clsvolume.h"
#include "voice/frmvolume.h"

#include <QDir>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class AlsaMixerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void smallCard_data();
    void smallCard();

private:
    // What the card holds: range, loudspeaker, microphone.
    QList<long> card() const;
    void setCard(long lo, long hi, long wave, long mic) const;

    QTemporaryDir m_home;
};

void AlsaMixerTest::initTestCase()
{
    // ALSA's whole configuration, read when it is first needed: before
    // anything here touches it. (Not ~/.asoundrc: the system's files would
    // put the sound server's mixer back in front whenever one runs.)
    QVERIFY(m_home.isValid());
    TestEnv::writeBytes(m_home.filePath("asound.conf"),
                        QByteArray("ctl_type.zpbcard { lib \"" ZPB_ALSA_CARD_PLUGIN "\" }\n"
                                   "ctl.default { type zpbcard; state \"")
                            + QFile::encodeName(m_home.filePath("card")) + "\" }\n");
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(m_home.filePath("asound.conf")));
}

void AlsaMixerTest::cleanup() { Forms::unloadAll(true); }

QList<long> AlsaMixerTest::card() const
{
    QList<long> v;
    for (const QByteArray& n : TestEnv::readBytes(m_home.filePath("card")).simplified().split(' '))
        v << n.toLong();
    return v;
}

void AlsaMixerTest::setCard(long lo, long hi, long wave, long mic) const
{
    TestEnv::writeBytes(m_home.filePath("card"), QByteArray::number(qlonglong(lo)) + ' ' + QByteArray::number(qlonglong(hi))
                                                     + ' ' + QByteArray::number(qlonglong(wave)) + ' '
                                                     + QByteArray::number(qlonglong(mic)) + '\n');
}

void AlsaMixerTest::smallCard_data()
{
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::newRow("0-31") << 0 << 31;
    QTest::newRow("0-87") << 0 << 87;
    QTest::newRow("0-127") << 0 << 127;
    QTest::newRow("-6000-0") << -6000 << 0;
}

void AlsaMixerTest::smallCard()
{
    QFETCH(int, lo);
    QFETCH(int, hi);
    TestEnv env;
    setMixerFactory(createAlsaMixer);
    setCard(lo, hi, hi, lo);
    frmVolume& d = Forms::get<frmVolume>();
    d.ShowModal();
    QVERIFY2(env.messages.isEmpty(), qPrintable(env.messages.value(0).text));
    QVERIFY(d.Label2[10] && d.Label2[10]->isVisible());
    QCOMPARE(d.knobTop(0), 743.0);
    QCOMPARE(d.knobTop(1), 3473.0);

    // The microphone knob to the top end, to the bottom end, two tenths up.
    QApplication::setActiveWindow(&d);
    d.picVolume[1]->setFocus();
    QCOMPARE(d.activeKnob(), 1);
    QTest::keyClick(d.picVolume[1], Qt::Key_Home);
    QCOMPARE(card()[3], long(hi));
    QTest::keyClick(d.picVolume[1], Qt::Key_End);
    QCOMPARE(card()[3], long(lo));
    QTest::keyClick(d.picVolume[1], Qt::Key_PageUp);
    QTest::keyClick(d.picVolume[1], Qt::Key_PageUp);
    const float f = d.scale().factor(0, 65535);
    const int32_t set = d.scale().valueAt(d.knobTop(1), f);
    const long held = card()[3];
    QVERIFY2(held > lo && held < hi, qPrintable(QString::number(held)));
    QCOMPARE(card()[2], long(hi)); // the loudspeaker untouched
    d.close();
    QApplication::processEvents();

    // The next opening reads what was set.
    {
        clsVolume again;
        QCOMPARE(again.MaxMicVolume(), 65535);
        QCOMPARE(again.MicroVolume(), set);
        QCOMPARE(again.WaveVolume(), 65535);
    }
    // Changed by another program: its step, the ends exactly.
    for (long step : {long(lo), long(hi), held + 1}) {
        setCard(lo, hi, hi, step);
        clsVolume other;
        const int32_t v = other.MicroVolume();
        if (step == lo || step == hi)
            QCOMPARE(v, step == lo ? 0 : 65535);
        else
            QVERIFY(v > set && v < 65535);
        other.setMicroVolume(v);
        QCOMPARE(card()[3], step);
    }
}

QTEST_MAIN(AlsaMixerTest)
#include "tst_alsamixer.moc"
