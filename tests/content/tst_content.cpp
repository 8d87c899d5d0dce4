// The generated program folder: every file a window can ask for is there,
// under its exact name, in the format the windows read.

#include "matching/gaptasks.h"
#include "shared/platform/media.h"
#include "shared/platform/soundplayback.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/mp3player.h"
#include "support/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QDirIterator>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {

// Joins the build-time content folder with a relative path in forward slashes, such as
// "Toene/S1/qx-1.mp3". Every check in this file reaches its files through it.
QString at(const QString& rel)
{
    return QStringLiteral(ZPB_CONTENT_DIR "/") + rel;
}

// The episode is 1-based, so episode 1 reads kSeitenProStreich[0]. There is no bounds check, and
// every caller passes 1 to 7.
int pagesOf(int episode)
{
    return kSeitenProStreich[size_t(episode - 1)];
}

// An MP3 stream: an ID3 tag or a frame sync at the start, and some body.
QString mp3Problem(const QString& rel)
{
    // Returns an empty string when the file passes, otherwise a message that starts with the
    // relative name. That is why callers can hand the result straight to QVERIFY2.
    QFile f(at(rel));
    if (!f.open(QIODevice::ReadOnly))
        return rel + QStringLiteral(" is missing");
    const QByteArray head = f.read(3);
    // The first three bytes must be "ID3" or an MPEG frame sync: 0xFF, then a byte with its top
    // three bits set. For example, 0xFF 0xFB passes because 0xFB & 0xE0 == 0xE0.
    const bool sync = head.size() == 3
        && (head.startsWith("ID3") || (quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0));
    // A good header alone is not enough: a file under 500 bytes is rejected as having no body.
    if (!sync || f.size() < 500)
        return rel + QStringLiteral(" is no MP3 sound");
    return {};
}

QString pictureProblem(const QString& rel)
{
    QImageReader r(at(rel));
    // Existence is tested on its own so that a missing file gets its own message rather than "no
    // readable picture".
    if (!QFileInfo::exists(at(rel)))
        return rel + QStringLiteral(" is missing");
    // canRead only checks that the header names a known format. Anything narrower than 16 pixels
    // is rejected as well.
    if (!r.canRead() || r.size().width() < 16)
        return rel + QStringLiteral(" is no readable picture");
    return {};
}

// The result of parseGapList. When problem is empty, sections and tasks hold the full counts; on
// failure they hold how far the walk got.
struct GapList {
    int sections = 0;
    int tasks = 0;
    QString problem;
};

// The layout of a gap-task list: two empty lines; per picture its tasks of
// nine lines (two text lines, the second ending in the gap, the right word,
// five wrong words, an empty line) and one more empty line; then "Ende".
GapList parseGapList(const QStringList& l)
{
    GapList g;
    // Records the message with a 1-based line number (line + 1) and returns a copy of g, so each
    // check can end with return fail(...).
    auto fail = [&](int line, const QString& why) {
        g.problem = QStringLiteral("line %1: %2").arg(line + 1).arg(why);
        return g;
    };
    // Fewer than three lines fails too, so two empty lines with nothing after them are not a list.
    if (l.size() < 3 || !l[0].isEmpty() || !l[1].isEmpty())
        return fail(0, QStringLiteral("the list must open with two empty lines"));
    // i always points at the first line of the current task.
    int i = 2;
    // One section per pass. The loop has no exit of its own and leaves only through a return.
    while (true) {
        ++g.sections;
        do {
            // A task needs nine lines from i. For example, with i = 2 and 10 lines, 11 > 10 fails
            // as cut off.
            if (i + 9 > l.size())
                return fail(i, QStringLiteral("a task is cut off"));
            // Lines i to i+7 (two text lines, the right word, five wrong words) must all be
            // filled; line i+8 is checked separately below.
            for (int k = 0; k < 8; ++k)
                if (l[i + k].isEmpty())
                    return fail(i + k, QStringLiteral("an empty line inside a task"));
            if (!l[i + 1].endsWith(QStringLiteral("___")))
                return fail(i + 1, QStringLiteral("the second text line must end in the gap ___"));
            // The right word and the five wrong ones are compared in lower case, so "Haus" and
            // "haus" count as the same word.
            QStringList answers = l.mid(i + 2, 6);
            for (QString& a : answers)
                a = a.toLower();
            answers.removeDuplicates();
            if (answers.size() != 6)
                return fail(i + 2, QStringLiteral("two answers of a task are the same word"));
            if (!l[i + 8].isEmpty())
                return fail(i + 8, QStringLiteral("a task must end with an empty line"));
            ++g.tasks;
            i += 9;
        } while (i < l.size() && !l[i].isEmpty());
        // Running out of lines right after a task means the empty line that closes the section is
        // missing.
        if (i >= l.size())
            return fail(i, QStringLiteral("the section is not closed"));
        ++i; // the empty line that closes the section
        // "Ende" must be the very last line. Any other non-empty line here starts the next
        // section's first task.
        if (i < l.size() && l[i] == QStringLiteral("Ende")) {
            if (i != l.size() - 1)
                return fail(i, QStringLiteral("lines after \"Ende\""));
            return g;
        }
        // A second empty line in a row is not caught here: it falls into the next pass and fails
        // as an empty line inside a task.
        if (i >= l.size())
            return fail(i, QStringLiteral("no \"Ende\""));
    }
}

} // namespace

// Each data-driven slot gets its rows from its _data twin. QtTest runs initTestCase before all of
// them.
class ContentTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageTexts_data();
    void pageTexts();
    void pageSounds_data();
    void pageSounds();
    void gapLists_data();
    void gapLists();
    void pictureSentences_data();
    void pictureSentences();
    void startVerses_data();
    void startVerses();
    void fixedSounds_data();
    void fixedSounds();
    void rewardSheets_data();
    void rewardSheets();
    void authorTexts_data();
    void authorTexts();
    void profileMinimumsCanBeReached_data();
    void profileMinimumsCanBeReached();
    void manual();
    void volumeTestSound();
    void beepSound();
    void everySoundDecodes();
    void soundsPlay_data();
    void soundsPlay();
};

void ContentTest::initTestCase()
{
    // Stops the whole run early, with a hint, when the content folder has no Listen subfolder.
    QVERIFY2(QFileInfo::exists(at(QStringLiteral("Listen"))),
             qPrintable(QStringLiteral("no content in %1: build the target \"content\"").arg(ZPB_CONTENT_DIR)));
}

void ContentTest::pageTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pictures"); // %1: page
    QTest::addColumn<int>("pages");        // -1: as many as there are pictures
    // Seven episodes times three list endings gives 21 rows, plus the flf.txt row below.
    for (int e = 1; e <= 7; ++e) {
        // Built in two steps so that the second %1 survives as the page placeholder. For example,
        // episode 3 gives "Bilder/3streich-%1.jpg".
        const QString scheme = QStringLiteral("Bilder/%1streich-").arg(e) + QStringLiteral("%1.jpg");
        for (const char* ending : {".txt", " O.txt", " SLL.txt"}) {
            const QString file = QStringLiteral("Listen/streich %1%2").arg(e).arg(QLatin1String(ending));
            QTest::newRow(qPrintable(file)) << file << scheme << pagesOf(e);
        }
    }
    // A page count of -1 makes pageTexts count the pictures instead.
    QTest::newRow("Listen/flf.txt") << QStringLiteral("Listen/flf.txt") << QStringLiteral("Bilder/p%1.jpg") << -1;
}

void ContentTest::pageTexts()
{
    QFETCH(QString, file);
    QFETCH(QString, pictures);
    QFETCH(int, pages);

    // The paging windows find the story's end by the first missing picture.
    if (pages < 0) {
        // Counts consecutive pictures from 1. With p1 to p5 present and p6 missing, pages becomes
        // 5.
        pages = 0;
        while (QFileInfo::exists(at(pictures.arg(pages + 1))))
            ++pages;
        QVERIFY2(pages >= 2, "the second story needs pictures");
    }
    for (int k = 1; k <= pages; ++k) {
        const QString problem = pictureProblem(pictures.arg(k));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QVERIFY2(!QFileInfo::exists(at(pictures.arg(0))), "no picture 0: the first page is found by its absence");
    QVERIFY2(!QFileInfo::exists(at(pictures.arg(pages + 1))), "a picture after the last page would make another page");

    const auto lines = readLines(at(file));
    QVERIFY2(lines, qPrintable(file + QStringLiteral(" cannot be read")));
    // The list may have at most 400 lines.
    QVERIFY(lines->size() <= 400);
    QVERIFY2(lines->last().isEmpty(), "the last page must be closed by an empty line");
    // Each empty line closes one page and must follow a non-empty line. For example,
    // "a","","b","","c","" gives closed = 3 for three pages, while a doubled empty line fails.
    int closed = 0;
    for (int i = 0; i < lines->size(); ++i) {
        if (!lines->at(i).isEmpty())
            continue;
        ++closed;
        QVERIFY2(i > 0 && !lines->at(i - 1).isEmpty(), qPrintable(QStringLiteral("page %1 is empty").arg(closed)));
    }
    QCOMPARE(closed, pages);
}

void ContentTest::pageSounds_data()
{
    QTest::addColumn<int>("episode");
    for (int e = 1; e <= 7; ++e)
        QTest::newRow(qPrintable(QStringLiteral("S%1").arg(e))) << e;
}

void ContentTest::pageSounds()
{
    QFETCH(int, episode);
    // story viewer, read along, original, English, French, and the picture sentence
    for (const char* prefix : {"qxox-", "qx-", "qxo-", "qxole-", "qxolf-", "qxa-"}) {
        // Each of the six prefixes needs one sound per page, so an episode of n pages needs 6n
        // files such as "Toene/S2/qxo-4.mp3".
        for (int k = 1; k <= pagesOf(episode); ++k) {
            const QString problem =
                mp3Problem(QStringLiteral("Toene/S%1/%2%3.mp3").arg(episode).arg(QLatin1String(prefix)).arg(k));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }
}

void ContentTest::gapLists_data()
{
    QTest::addColumn<int>("episode");
    QTest::addColumn<QString>("file");
    // Each entry keeps %1 as the task number, filled in by gapLists through s.arg(n).
    QTest::addColumn<QStringList>("sounds"); // per task; %1 the task number
    for (int e = 1; e <= 7; ++e) {
        // A rhyme task needs 2 + 6 = 8 sounds and an answer task needs 1 + 6 = 7. Names are opened
        // exactly as written, upper case included.
        QStringList rhyme{QStringLiteral("qxor-%1.mp3"), QStringLiteral("qxpr-%1.mp3")};
        QStringList answer{QStringLiteral("qxf-%1.mp3")};
        for (int r = 1; r <= 6; ++r) {
            // For example, r = 3 gives "QXOR-%1A3.mp3", which for task 5 becomes "QXOR-5A3.mp3".
            rhyme << QStringLiteral("QXOR-%1A") + QString::number(r) + QStringLiteral(".mp3");
            answer << QStringLiteral("qxf-%1A") + QString::number(r) + QStringLiteral(".mp3");
        }
        const QString reim = QStringLiteral("Listen/streich %1 OReim.txt").arg(e);
        const QString fran = QStringLiteral("Listen/streich %1 FrAn.txt").arg(e);
        QTest::newRow(qPrintable(reim)) << e << reim << rhyme;
        QTest::newRow(qPrintable(fran)) << e << fran << answer;
    }
}

void ContentTest::gapLists()
{
    QFETCH(int, episode);
    QFETCH(QString, file);
    QFETCH(QStringList, sounds);

    const auto lines = readLines(at(file));
    QVERIFY2(lines, qPrintable(file + QStringLiteral(" cannot be read")));
    QVERIFY(lines->size() <= 400);
    const GapList list = parseGapList(*lines);
    QVERIFY2(list.problem.isEmpty(), qPrintable(list.problem));
    // One section per story picture: the windows walk to the section of the picture shown.
    QCOMPARE(list.sections, pagesOf(episode));
    // The windows' own walk reaches every task in order, the last one before "Ende".
    const gap::ListLines walked(*lines);
    // Task numbers must run on across sections: 1, 2, 3 and so on, never restarting per picture.
    int expected = 0;
    for (int picture = 1; picture <= pagesOf(episode); ++picture) {
        // k is the task's offset in lines within its section, stepping by nine. The loop ends only
        // through the break below.
        for (int k = 0;; k += 9) {
            const gap::Task t = gap::walk(walked, picture, k, gap::Join::LineBreak);
            QVERIFY2(t.found && t.complete, qPrintable(QStringLiteral("picture %1, offset %2").arg(picture).arg(k)));
            QCOMPARE(t.number, ++expected);
            // When no task follows, the list must end exactly after the last picture's section and
            // not after any earlier one.
            if (!gap::taskFollows(walked, t.sectionStart, k)) {
                QCOMPARE(gap::listEnds(walked, t.sectionStart, k), picture == pagesOf(episode));
                break;
            }
        }
    }
    // The windows' walk and this file's parser must count the same number of tasks.
    QCOMPARE(expected, list.tasks);
    // Every task needs every sound of the row. For example, an answer list of 10 tasks needs 7 ×
    // 10 = 70 files.
    for (int n = 1; n <= list.tasks; ++n) {
        for (const QString& s : sounds) {
            const QString problem = mp3Problem(QStringLiteral("Toene/S%1/").arg(episode) + s.arg(n));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }
}

void ContentTest::pictureSentences_data()
{
    QTest::addColumn<int>("episode");
    for (int e = 1; e <= 7; ++e)
        QTest::newRow(qPrintable(QStringLiteral("streich %1 Fr.txt").arg(e))) << e;
}

void ContentTest::pictureSentences()
{
    QFETCH(int, episode);
    const auto lines = readLines(at(QStringLiteral("Listen/streich %1 Fr.txt").arg(episode)));
    QVERIFY(lines);
    // The last line "Ende" and the empty line before it are no sentences.
    QVERIFY(lines->size() >= 2);
    QCOMPARE(lines->last(), QStringLiteral("Ende"));
    QCOMPARE(lines->at(lines->size() - 2), QString());
    // The sentence count is the line count minus the empty line and "Ende". For example, 8 pages
    // need 10 lines.
    const int sentences = int(lines->size()) - 2;
    QCOMPARE(sentences, pagesOf(episode));
    for (int k = 1; k <= sentences; ++k) {
        // Sentence k sits on line k - 1; a line of spaces only counts as empty.
        QVERIFY2(!lines->at(k - 1).trimmed().isEmpty(), qPrintable(QStringLiteral("sentence %1 is empty").arg(k)));
        const QString problem = mp3Problem(QStringLiteral("Toene/S%1/qxa-%2.mp3").arg(episode).arg(k));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void ContentTest::startVerses_data()
{
    // The draw r of the start-up picks one of these 28 verses.
    QTest::addColumn<QString>("file");
    // Row r=1 checks table[0], and so on up to r=28 with table[27].
    const char* const table[28] = {
        "S1/qxpr-8",  "S1/qxpr-20", "S1/qxpr-21", "S1/qxpr-22", "S2/qxpr-9",  "S2/qxpr-10", "S2/qxpr-15",
        "S2/qxpr-22", "S3/qxpr-1",  "S3/qxpr-10", "S3/qxpr-13", "S3/qxpr-16", "S4/qxpr-1",  "S4/qxpr-2",
        "S4/qxpr-3",  "S4/qxpr-6",  "S5/qxpr-3",  "S5/qxpr-11", "S5/qxpr-12", "S5/qxpr-13", "S6/qxpr-4",
        "S6/qxpr-7",  "S6/qxpr-8",  "S6/qxpr-9",  "S7/qxpr-1",  "S7/qxpr-2",  "S7/qxpr-6",  "S7/qxpr-8"};
    for (int r = 0; r < 28; ++r)
        QTest::newRow(qPrintable(QStringLiteral("r=%1").arg(r + 1)))
            << QStringLiteral("Toene/%1.mp3").arg(QLatin1String(table[r]));
}

void ContentTest::startVerses()
{
    QFETCH(QString, file);
    const QString problem = mp3Problem(file);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void ContentTest::fixedSounds_data()
{
    QTest::addColumn<QString>("file");
    // The help beetle's hints of every window, the login help and the red dot.
    for (const char* code : {"F1T1", "F1T2", "F1T3a", "F1T3b", "F2", "S1", "S2", "S3", "S4", "S5", "U1", "U2",
                             "U3", "U4", "U5", "K1", "K2", "K3", "K4", "K5", "E1", "E2", "E3", "E4", "E5", "E6",
                             "R1"})
        QTest::newRow(code) << QStringLiteral("Toene/LT/%1.mp3").arg(QLatin1String(code));
    // Praise and reproach: first phrase (word) and second phrase (sentence), 0..9.
    for (const char* prefix : {"QXL", "QXT"})
        for (int phrase = 1; phrase <= 2; ++phrase)
            for (int n = 0; n <= 9; ++n) {
                // For example, "QXL13" is prefix QXL, phrase 1, number 3. Two prefixes × 2 phrases
                // × 10 numbers gives 40 rows.
                const QString name = QStringLiteral("%1%2%3").arg(QLatin1String(prefix)).arg(phrase).arg(n);
                QTest::newRow(qPrintable(name)) << QStringLiteral("Toene/LT/%1.mp3").arg(name);
            }
    QTest::newRow("preface") << QStringLiteral("Toene/qxvorw.mp3");
}

void ContentTest::fixedSounds()
{
    QFETCH(QString, file);
    const QString problem = mp3Problem(file);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void ContentTest::rewardSheets_data()
{
    QTest::addColumn<QString>("scheme"); // %1: sheet
    QTest::addColumn<int>("sheets");
    QTest::newRow("mini pictures") << QStringLiteral("Bilder/Mini/Streich_%1.jpg") << 7;
    QTest::newRow("colouring, shown") << QStringLiteral("Bilder/Ausmalbilder/Mini/Streich_%1.jpg") << 7;
    QTest::newRow("colouring, printed") << QStringLiteral("Bilder/Ausmalbilder/Streich_%1.jpg") << 7;
    QTest::newRow("quartet, shown") << QStringLiteral("Bilder/Quartett/s%1.jpg") << 9;
    QTest::newRow("quartet, printed") << QStringLiteral("Bilder/Quartett/S%1Druck.jpg") << 9;
    QTest::newRow("poster, shown") << QStringLiteral("Bilder/Poster/s%1.jpg") << 4;
    QTest::newRow("poster, locked") << QStringLiteral("Bilder/Poster/s%1wass.jpg") << 4;
    QTest::newRow("poster, printed") << QStringLiteral("Bilder/Poster/S%1Druck.jpg") << 4;
}

void ContentTest::rewardSheets()
{
    QFETCH(QString, scheme);
    QFETCH(int, sheets);
    // Sheets 1 to n must be readable pictures. There must be none at 0 or at n + 1, because the
    // viewers page until the probe fails.
    for (int n = 1; n <= sheets; ++n) {
        const QString problem = pictureProblem(scheme.arg(n));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // The viewers page until the picture probe fails.
    QVERIFY(!QFileInfo::exists(at(scheme.arg(0))));
    QVERIFY(!QFileInfo::exists(at(scheme.arg(sheets + 1))));
}

void ContentTest::authorTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("life") << QStringLiteral("Listen/GRLebenslauf.txt");
    QTest::newRow("poem") << QStringLiteral("Listen/Gedicht.txt");
}

void ContentTest::authorTexts()
{
    QFETCH(QString, file);
    const auto lines = readLines(at(file));
    // The file needs at least three lines, and joined without separators the text must contain the
    // name.
    QVERIFY2(lines && lines->size() >= 3, qPrintable(file));
    QVERIFY(lines->join(QString()).contains(QStringLiteral("Grimbold")));
}

void ContentTest::profileMinimumsCanBeReached_data()
{
    QTest::addColumn<int>("episode");
    for (int e = 1; e <= 7; ++e)
        QTest::newRow(qPrintable(QStringLiteral("Streich %1").arg(e))) << e;
}

void ContentTest::profileMinimumsCanBeReached()
{
    QFETCH(int, episode);
    // Exactly 315 lines are required: 7 episodes × 15 slots × 3 values. An unreadable file counts
    // as 0 lines.
    const QString path = at(QStringLiteral("Listen/Profil.dat"));
    QCOMPARE(readLines(path).value_or(QStringList()).size(), 315);
    const auto values = readNumbers(path, 315);
    QVERIFY2(values, "the login window could not read the profile");
    // The value for episode e, slot s and kind k sits at (e-1)*45 + s*3 + k. For example, episode
    // 2, slot 11, kind 2 is index 45 + 33 + 2 = 80.
    auto minimum = [&](int slot, int kind) { return values->at((episode - 1) * 45 + slot * 3 + kind); };

    const int pages = pagesOf(episode);
    // An unreadable list parses as empty, giving 0 tasks, so the bounds on slots 11 and 12 below
    // then fail.
    const auto rhymes = parseGapList(readLines(at(QStringLiteral("Listen/streich %1 OReim.txt").arg(episode))).value_or(QStringList()));
    const auto answers = parseGapList(readLines(at(QStringLiteral("Listen/streich %1 FrAn.txt").arg(episode))).value_or(QStringList()));
    for (int slot = 0; slot <= 14; ++slot) {
        const QString where = QStringLiteral("slot %1").arg(slot);
        for (int kind = 0; kind <= 2; ++kind)
            QVERIFY2(minimum(slot, kind) >= 0, qPrintable(where));
        // Everything is counted so that a careful child earns the dot:
        // paging windows count each forward step, pages - 1 in one pass.
        if (slot <= 6 || slot == 9 || slot == 10)
            QVERIFY2(minimum(slot, 1) <= pages - 1, qPrintable(where));
    }
    // Slot 11 is bounded by the rhyme list and slot 12 by the answer list: kind 2 lies between 1
    // and the task count, and kind 1 is at most one less than the count.
    QVERIFY(minimum(11, 2) >= 1 && minimum(11, 2) <= rhymes.tasks);
    QVERIFY(minimum(11, 1) <= rhymes.tasks - 1);
    QVERIFY(minimum(12, 2) >= 1 && minimum(12, 2) <= answers.tasks);
    QVERIFY(minimum(12, 1) <= answers.tasks - 1);
    // The picture-and-sentence windows need right clicks and solved tasks.
    for (int slot : {7, 8, 13})
        QVERIFY2(minimum(slot, 1) >= 1 && minimum(slot, 2) >= 1, qPrintable(QStringLiteral("slot %1").arg(slot)));
}

void ContentTest::manual()
{
    QFile f(at(QStringLiteral("Handbuch.pdf")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file must start with the PDF signature and be over 10000 bytes.
    QVERIFY(f.read(5) == "%PDF-");
    QVERIFY(f.size() > 10000);
}

void ContentTest::volumeTestSound()
{
    // Played by the volume dialog on its own, not through the sound service: plain PCM.
    QFile f(at(QStringLiteral("Toene/ding.wav")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Reads the 44-byte canonical WAV header. Offset 20 holds the audio format field.
    const QByteArray head = f.read(44);
    // Bytes 8 to 15 must be "WAVEfmt ", so the fmt chunk has to come right after the RIFF header.
    QVERIFY(head.size() == 44 && head.startsWith("RIFF") && head.mid(8, 8) == "WAVEfmt ");
    QCOMPARE(quint8(head[20]), quint8(1)); // PCM
    QVERIFY(f.size() > 4000);
}

void ContentTest::beepSound()
{
    // The wrong-answer beep of the gap windows: short plain PCM.
    QFile f(at(QStringLiteral("Toene/beep.wav")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(44);
    QVERIFY(head.size() == 44 && head.startsWith("RIFF") && head.mid(8, 8) == "WAVEfmt ");
    QCOMPARE(quint8(head[20]), quint8(1)); // PCM
    // The beep must be between 2000 and 100000 bytes.
    QVERIFY(f.size() > 2000 && f.size() < 100000);
}

// Every sound the program may play opens in the player with a length: a
// file the decoder refuses would fail its sound request.
void ContentTest::everySoundDecodes()
{
    // Walks every .mp3 and .wav file under Toene, subfolders included.
    QDirIterator it(at(QStringLiteral("Toene")), {QStringLiteral("*.mp3"), QStringLiteral("*.wav")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    QStringList refused;
    while (it.hasNext()) {
        const QString file = it.next();
        ++files;
        // A new player for each file.
        SoundPlayback player;
        // A file is refused when rendering fails, when it reports no duration, or when the
        // duration is below 0.1.
        if (!player.renderFile(file) || !player.duration() || *player.duration() < 0.1)
            refused << file;
    }
    // More than 1000 files must be found, so an empty or wrong folder cannot pass with nothing
    // refused.
    QVERIFY(files > 1000);
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
}

void ContentTest::soundsPlay_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");
    QTest::newRow("answer word") << QStringLiteral("Toene/S1/QXOR-1A1.mp3") << 250 << 4000;
    QTest::newRow("praise") << QStringLiteral("Toene/LT/QXL13.mp3") << 400 << 5000;
    QTest::newRow("English page") << QStringLiteral("Toene/S2/qxole-5.mp3") << 2000 << 30000;
    QTest::newRow("beep") << QStringLiteral("Toene/beep.wav") << 200 << 1000;
}

void ContentTest::soundsPlay()
{
    QFETCH(QString, file);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);

    // A plausible length, as sox reads it from the file.
    {
        QProcess soxi;
        // soxi -D prints the length in seconds, which is turned into milliseconds. If soxi cannot
        // start, waitForFinished fails the test.
        soxi.start(QStringLiteral("soxi"), {QStringLiteral("-D"), at(file)});
        QVERIFY(soxi.waitForFinished(30000));
        bool ok = false;
        const double ms = QString::fromLatin1(soxi.readAllStandardOutput()).trimmed().toDouble(&ok) * 1000.0;
        QVERIFY2(ok && ms >= atLeastMs && ms <= atMostMs, qPrintable(QStringLiteral("length %1 ms").arg(ms)));
    }

    // Through the sound service: a short sound plays to its end, a long one
    // is stopped once it has started.
    TestEnv env;
    // Routes playSound to the real playback through this factory.
    setPlaybackFactory(createSoundPlayback);
    QVERIFY(playSound(at(file)));
    QCOMPARE(G().Tonlaeuft, True);
    // Sounds allowed up to 5000 ms are waited out, with a margin of atMostMs + 15000 for the flag
    // to drop. Longer ones are stopped once playback has handed out audio.
    if (atMostMs <= 5000) {
        QTRY_COMPARE_WITH_TIMEOUT(G().Tonlaeuft, False, atMostMs + 15000);
    } else {
        // The long sound is reached through the mp3player form's Filtergraph. Stopping it must
        // clear the flag at once, without waiting.
        auto* playback = dynamic_cast<SoundPlayback*>(Forms::get<mp3player>().Filtergraph());
        QVERIFY(playback);
        QTRY_VERIFY_WITH_TIMEOUT(playback->playing() && playback->handedMs() > 0, 15000);
        stopSound();
        QCOMPARE(G().Tonlaeuft, False);
    }
}

QTEST_MAIN(ContentTest)
#include "tst_content.moc"
