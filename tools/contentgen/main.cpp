// Makes the program folder's content: texts and task lists (Listen), pictures
// (Bilder), spoken sounds (Toene), the manual and the requirement profile.
// Reruns only remake what changed.

#include "listen.h"
#include "manual.h"
#include "pictures.h"
#include "scene.h"
#include "sounds.h"
#include "stamps.h"
#include "storytext.h"

#include "shared/tables.h"
#include "shared/textfile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHashSeed>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

#ifndef ZPB_CONTENTGEN_TEXTS
#define ZPB_CONTENTGEN_TEXTS "texts"
#endif

using namespace cg;

namespace {

// One stdout stream shared by all progress messages; writeTexts flushes it so the Listen count
// appears before the long picture stage.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Prefixes the reason with the program name on stderr and returns 1, so callers can write "return
// fail(...)" as main's exit code.
int fail(const QString& why)
{
    QTextStream(stderr) << "zpb_contentgen: " << why << "\n";
    return 1;
}

// The voices of the program.
const Voice kNarrator{QStringLiteral("de"), 145, 45};
const Voice kReadAlong{QStringLiteral("de"), 118, 45}; // slow enough to follow with a finger
// Used for the single answer words of the gap tasks.
const Voice kWord{QStringLiteral("de"), 130, 45};
// Used, like kFrench, for the translated text of each page.
const Voice kEnglish{QStringLiteral("en-gb"), 140, 50};
const Voice kFrench{QStringLiteral("fr"), 140, 50};
const Voice kBeetle{QStringLiteral("de+f2"), 150, 60}; // the help beetle and the praise

// Everything read from the texts folder by readSources; episodes holds streich1 to streich7 in
// order, so episode e is at index e - 1 throughout.
struct Sources {
    QList<Story> episodes;
    Story secondStory;
    QList<QPair<QString, QString>> hints;
    QStringList life;
    QStringList poem;
    QStringList manual;
};

// Stops at the first failure, with error set either by the failing parser or here. Each episode's
// page count must equal zpb::kSeitenProStreich: a streich3.txt with 10 pages where the table says
// 11 is rejected as "streich3.txt has 10 pages, the program expects 11".
bool readSources(const QString& dir, Sources* s, QString* error)
{
    for (int e = 1; e <= 7; ++e) {
        Story story;
        if (!parseStory(dir + QStringLiteral("/streich%1.txt").arg(e), true, &story, error))
            return false;
        if (story.pages.size() != zpb::kSeitenProStreich[size_t(e - 1)]) {
            *error = QStringLiteral("streich%1.txt has %2 pages, the program expects %3")
                         .arg(e)
                         .arg(story.pages.size())
                         .arg(zpb::kSeitenProStreich[size_t(e - 1)]);
            return false;
        }
        s->episodes << story;
    }
    if (!parseStory(dir + QStringLiteral("/flimmerfloh.txt"), false, &s->secondStory, error))
        return false;
    if (!parseCodes(dir + QStringLiteral("/hinweise.txt"), &s->hints, error))
        return false;
    if (!readPlainLines(dir + QStringLiteral("/lebenslauf.txt"), &s->life, error)
        || !readPlainLines(dir + QStringLiteral("/gedicht.txt"), &s->poem, error)
        || !readPlainLines(dir + QStringLiteral("/handbuch.txt"), &s->manual, error))
        return false;

    // Every scene must draw: a typo would silently lose a figure.
    auto checkScenes = [&](const Story& story, const QString& name) {
        // Parses each scene only to validate it; the parsed Scene is discarded and the text is
        // parsed again when pictures are drawn.
        for (const Page& p : story.pages) {
            Scene scene;
            QString why;
            if (!parseScene(p.scene, &scene, &why)) {
                *error = QStringLiteral("%1, page %2: %3").arg(name).arg(p.number).arg(why);
                return false;
            }
        }
        return true;
    };
    // Indexing is in range because the first loop appended exactly seven stories or returned
    // false.
    for (int e = 0; e < 7; ++e)
        if (!checkScenes(s->episodes[e], QStringLiteral("streich%1.txt").arg(e + 1)))
            return false;
    return checkScenes(s->secondStory, QStringLiteral("flimmerfloh.txt"));
}

// relPath is relative to the output folder and is resolved through stamps.absolute when written.
struct TextFile {
    QString relPath;
    QStringList lines;
};

// Six files per episode: the reading version with long verses split, " O" with the verses as
// written, " SLL" with the easy text as sentences, " Fr" with the picture sentences, and the rhyme
// and answer gap lists. Story two, the life and the poem follow, the last two unchanged: 45 files
// in all.
QList<TextFile> listenFiles(const Sources& s)
{
    QList<TextFile> files;
    for (int e = 1; e <= 7; ++e) {
        const Story& story = s.episodes[e - 1];
        QList<QStringList> verses, reading, easy;
        for (const Page& p : story.pages) {
            verses << p.verses;
            QStringList r;
            for (const QString& v : p.verses)
                r << splitForReading(v);
            reading << r;
            easy << sentences(p.easy);
        }
        const QString base = QStringLiteral("Listen/streich %1").arg(e);
        files << TextFile{base + QStringLiteral(".txt"), pageTextLines(reading)};
        files << TextFile{base + QStringLiteral(" O.txt"), pageTextLines(verses)};
        files << TextFile{base + QStringLiteral(" SLL.txt"), pageTextLines(easy)};
        files << TextFile{base + QStringLiteral(" Fr.txt"), pictureSentenceLines(story)};
        files << TextFile{base + QStringLiteral(" OReim.txt"), gapListLines(rhymeTasks(story, e))};
        files << TextFile{base + QStringLiteral(" FrAn.txt"), gapListLines(answerTasks(story))};
    }
    QList<QStringList> flf;
    for (const Page& p : s.secondStory.pages)
        flf << p.verses;
    files << TextFile{QStringLiteral("Listen/flf.txt"), pageTextLines(flf)};
    files << TextFile{QStringLiteral("Listen/GRLebenslauf.txt"), s.life};
    files << TextFile{QStringLiteral("Listen/Gedicht.txt"), s.poem};
    return files;
}

// Runs before anything is written. A rhyme task has fewer than six answers when its episode offers
// fewer than five non-rhyming words, and addSounds indexes answers[0] to answers[5], so this check
// keeps that indexing in range. The reported page is the section position plus one.
bool checkTasks(const Sources& s, QString* error)
{
    for (int e = 1; e <= 7; ++e) {
        const Story& story = s.episodes[e - 1];
        const GapSections lists[2] = {rhymeTasks(story, e), answerTasks(story)};
        for (const GapSections& sections : lists) {
            for (int k = 0; k < sections.size(); ++k) {
                for (const GapTask& t : sections[k]) {
                    if (t.answers.size() != 6 || t.line1.isEmpty() || !t.line2.endsWith(QLatin1String(kGap))) {
                        *error = QStringLiteral("episode %1, page %2: a gap task is incomplete (\"%3\")")
                                     .arg(e)
                                     .arg(k + 1)
                                     .arg(t.line2);
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// Every file is checked for Windows-1252 characters and at most 400 lines before its stamp is
// consulted, so a bad line fails even when the file is already current. Changing the "text-1|"
// prefix changes every key and rewrites all text files.
bool writeTexts(const QList<TextFile>& files, const QList<double>& profile, Stamps& stamps, QString* error)
{
    int written = 0;
    for (const TextFile& f : files) {
        for (const QString& line : f.lines) {
            if (!zpb::fitsIn1252(line)) {
                *error = QStringLiteral("%1: \"%2\" has characters outside Windows-1252").arg(f.relPath, line);
                return false;
            }
        }
        if (f.lines.size() > 400) {
            *error = QStringLiteral("%1 has more than 400 lines").arg(f.relPath);
            return false;
        }
        const QString key = Stamps::key(QStringLiteral("text-1|") + f.lines.join(QLatin1Char('\n')));
        if (stamps.upToDate(f.relPath, key))
            continue;
        // The parent folder, such as Listen, is created first because relPath contains subfolders.
        QDir().mkpath(QFileInfo(stamps.absolute(f.relPath)).absolutePath());
        if (!zpb::writeLines(stamps.absolute(f.relPath), f.lines, error))
            return false;
        stamps.record(f.relPath, key);
        ++written;
    }
    const QString profilePath = QStringLiteral("Listen/Profil.dat");
    // The profile's 315 numbers become Listen/Profil.dat, one number per line.
    QStringList numbers;
    for (double v : profile)
        numbers << zpb::printNumber(v);
    const QString key = Stamps::key(QStringLiteral("profile-1|") + numbers.join(QLatin1Char(',')));
    if (!stamps.upToDate(profilePath, key)) {
        if (!zpb::writeLines(stamps.absolute(profilePath), numbers, error))
            return false;
        stamps.record(profilePath, key);
        ++written;
    }
    // The count adds one for Profil.dat.
    out() << QStringLiteral("Listen: %1 files (%2 new)\n").arg(files.size() + 1).arg(written);
    out().flush();
    return true;
}

// Only queues sounds; SoundMaker::run makes them later. Each page gets six recordings; qxox and
// qxo speak the same verses in the same voice under different names.
void addSounds(const Sources& s, SoundMaker& sounds)
{
    for (int e = 1; e <= 7; ++e) {
        const Story& story = s.episodes[e - 1];
        const QString dir = QStringLiteral("Toene/S%1/").arg(e);
        const QString group = QStringLiteral("Toene/S%1").arg(e);
        for (const Page& p : story.pages) {
            const QString verses = p.verses.join(QLatin1Char(' '));
            const QString n = QString::number(p.number);
            sounds.add(group, dir + QStringLiteral("qxox-") + n + QStringLiteral(".mp3"), verses, kNarrator);
            sounds.add(group, dir + QStringLiteral("qx-") + n + QStringLiteral(".mp3"), verses, kReadAlong);
            sounds.add(group, dir + QStringLiteral("qxo-") + n + QStringLiteral(".mp3"), verses, kNarrator);
            sounds.add(group, dir + QStringLiteral("qxole-") + n + QStringLiteral(".mp3"), p.english, kEnglish);
            sounds.add(group, dir + QStringLiteral("qxolf-") + n + QStringLiteral(".mp3"), p.french, kFrench);
            sounds.add(group, dir + QStringLiteral("qxa-") + n + QStringLiteral(".mp3"), p.pictureSentence, kNarrator);
        }
        // Rhyme tasks are numbered 1, 2, 3 across all pages of the episode; the counter restarts
        // for the answer tasks. Answer file A1 holds answers[0], the right word.
        int task = 0;
        for (const QList<GapTask>& section : rhymeTasks(story, e)) {
            for (const GapTask& t : section) {
                const QString n = QString::number(++task);
                sounds.add(group, dir + QStringLiteral("qxor-") + n + QStringLiteral(".mp3"),
                           t.line1 + QLatin1Char(' ') + t.line2, kNarrator);
                sounds.add(group, dir + QStringLiteral("qxpr-") + n + QStringLiteral(".mp3"), t.whole, kNarrator);
                for (int r = 1; r <= 6; ++r)
                    sounds.add(group, dir + QStringLiteral("QXOR-%1A%2.mp3").arg(n).arg(r), t.answers[r - 1], kWord);
            }
        }
        task = 0;
        for (const QList<GapTask>& section : answerTasks(story)) {
            for (const GapTask& t : section) {
                const QString n = QString::number(++task);
                sounds.add(group, dir + QStringLiteral("qxf-") + n + QStringLiteral(".mp3"),
                           t.line1 + QLatin1Char(' ') + t.line2, kNarrator);
                for (int r = 1; r <= 6; ++r)
                    sounds.add(group, dir + QStringLiteral("qxf-%1A%2.mp3").arg(n).arg(r), t.answers[r - 1], kWord);
            }
        }
    }
    // The hint with code VORWORT becomes Toene/qxvorw.mp3 in the narrator voice; every other hint
    // becomes Toene/LT/<code>.mp3 in the beetle voice.
    for (const auto& [code, text] : s.hints) {
        if (code == QStringLiteral("VORWORT"))
            sounds.add(QStringLiteral("Toene"), QStringLiteral("Toene/qxvorw.mp3"), text, kNarrator);
        else
            sounds.add(QStringLiteral("Toene/LT"), QStringLiteral("Toene/LT/") + code + QStringLiteral(".mp3"), text, kBeetle);
    }
}

} // namespace

// Exit codes: 0 on success, 1 from fail, 2 from showHelp on a wrong argument count.
int main(int argc, char* argv[])
{
    // Same input, same files: no per-run hash order (the PDF's font order
    // follows it), and pictures drawn without a screen.
    QHashSeed::setDeterministicGlobalSeed();
    // A platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("zpb_contentgen"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Makes the Zappelbuben program folder's content."));
    cli.addHelpOption();
    cli.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("the program folder to fill"));
    const QCommandLineOption textsOpt(QStringLiteral("texts"), QStringLiteral("folder of the text sources"),
                                      QStringLiteral("dir"), QStringLiteral(ZPB_CONTENTGEN_TEXTS));
    const QCommandLineOption jobsOpt(QStringLiteral("jobs"),
                                     QStringLiteral("drawing threads; twice as many speaking processes run at a time"),
                                     QStringLiteral("n"), QString::number(QThread::idealThreadCount()));
    const QCommandLineOption resOpt(QStringLiteral("resources"),
                                    QStringLiteral("write the windows' own pictures and their .qrc into this folder instead"),
                                    QStringLiteral("dir"));
    const QCommandLineOption noSoundsOpt(QStringLiteral("no-sounds"), QStringLiteral("leave the sounds out (quick look at pictures)"));
    cli.addOptions({textsOpt, jobsOpt, resOpt, noSoundsOpt});
    cli.process(app);

    // A missing or non-numeric --jobs value converts to 0 and is raised to 1.
    const int jobs = std::max(1, cli.value(jobsOpt).toInt());
    QElapsedTimer clock;
    clock.start();
    QString error;

    // This mode needs neither the positional folder nor the sources; with no Stamps passed the
    // pictures are always drawn again.
    if (cli.isSet(resOpt)) {
        const QString dir = cli.value(resOpt);
        QDir().mkpath(dir);
        const QList<PictureJob> res = resourcePictureJobs();
        if (!runPictureJobs(res, nullptr, dir, jobs, &error))
            return fail(error);
        // QSaveFile replaces pictures.qrc only on commit, so a failed write leaves the previous
        // file in place.
        QSaveFile qrc(dir + QStringLiteral("/pictures.qrc"));
        if (!qrc.open(QIODevice::WriteOnly) || qrc.write(resourceCollection(res).toUtf8()) < 0 || !qrc.commit())
            return fail(qrc.errorString());
        // The program's icon: the desktop's (installed into the icon theme)
        // and the windows' own.
        const QList<PictureJob> icons = programIconJobs();
        if (!runPictureJobs(icons, nullptr, dir, jobs, &error))
            return fail(error);
        QSaveFile iconQrc(dir + QStringLiteral("/programicon.qrc"));
        if (!iconQrc.open(QIODevice::WriteOnly) || iconQrc.write(resourceCollection(icons).toUtf8()) < 0 || !iconQrc.commit())
            return fail(iconQrc.errorString());
        out() << QStringLiteral("%1 window pictures written to %2\n").arg(res.size()).arg(dir);
        return 0;
    }

    const QStringList args = cli.positionalArguments();
    // showHelp prints the usage and exits with code 2.
    if (args.size() != 1)
        cli.showHelp(2);
    const QString outDir = QDir(args.first()).absolutePath();
    if (!QDir().mkpath(outDir))
        return fail(QStringLiteral("cannot create ") + outDir);

    Sources sources;
    // The || stops at the first failure, so checkTasks runs only on fully read sources.
    if (!readSources(cli.value(textsOpt), &sources, &error) || !checkTasks(sources, &error))
        return fail(error);

    Stamps stamps(outDir);
    // A failed save only warns; the next run then remakes whatever records were lost.
    auto saveStamps = [&] {
        QString why;
        if (!stamps.save(&why))
            QTextStream(stderr) << "zpb_contentgen: could not save the stamps: " << why << "\n";
    };

    // The table is copied into the std::array that profileValues takes.
    std::array<int, 7> pages{};
    for (int e = 0; e < 7; ++e)
        pages[size_t(e)] = zpb::kSeitenProStreich[size_t(e)];
    if (!writeTexts(listenFiles(sources), profileValues(pages), stamps, &error))
        return fail(error);
    saveStamps();

    QList<PictureJob> pictures = storyPictureJobs(sources.episodes, sources.secondStory);
    pictures << rewardPictureJobs(sources.episodes);
    // The result is held so the stamps are saved before a failure returns.
    const bool picturesOk = runPictureJobs(pictures, &stamps, outDir, jobs, &error);
    saveStamps();
    if (!picturesOk)
        return fail(error);

    if (!cli.isSet(noSoundsOpt)) {
        // Short processes spend much of their life starting and writing files:
        // twice as many as cores keep the cores busy.
        SoundMaker sounds(stamps, 2 * jobs);
        addSounds(sources, sounds);
        const bool soundsOk = sounds.run(&error);
        saveStamps();
        if (!soundsOk)
            return fail(error);
        // The ding and beep keys are fixed strings, so these files are remade only when their key
        // string changes or their stamp no longer matches.
        const QString ding = QStringLiteral("Toene/ding.wav");
        const QString dingKey = Stamps::key(QStringLiteral("ding-1"));
        if (!stamps.upToDate(ding, dingKey)) {
            if (!writeDing(stamps.absolute(ding), &error))
                return fail(error);
            stamps.record(ding, dingKey);
        }
        const QString beep = QStringLiteral("Toene/beep.wav");
        const QString beepKey = Stamps::key(QStringLiteral("beep-1"));
        if (!stamps.upToDate(beep, beepKey)) {
            if (!writeBeep(stamps.absolute(beep), &error))
                return fail(error);
            stamps.record(beep, beepKey);
        }
    }

    // The key covers the manual text alone; a change to the first page's scene does not make a new
    // cover.
    const QString manualKey = Stamps::key(QStringLiteral("manual-2|") + sources.manual.join(QLatin1Char('\n')));
    if (!stamps.upToDate(QStringLiteral("Handbuch.pdf"), manualKey)) {
        const Story& first = sources.episodes.first();
        // The cover is the first page of the first episode, drawn at 800 by 600.
        const QImage cover = storyPage(QStringLiteral("Zappelbuben"), 1, first.pages.first().scene, 11, {800, 600});
        if (!writeManual(stamps.absolute(QStringLiteral("Handbuch.pdf")), sources.manual, cover, &error))
            return fail(error);
        stamps.record(QStringLiteral("Handbuch.pdf"), manualKey);
        out() << "Handbuch.pdf written\n";
    }
    saveStamps();
    // Milliseconds are shown as seconds with one decimal: 83456 ms prints "83.5 s".
    out() << QStringLiteral("content of %1 ready in %2 s\n").arg(outDir).arg(clock.elapsed() / 1000.0, 0, 'f', 1);
    return 0;
}
