/*
 * Turns an episode and an exercise slot into the files that exercise needs, and checks those files
 * before a start. slotPlan builds paths under the program folder's Listen and Bilder folders.
 * slotDot reads a slot's dot from the score array. loadContentLines and loadBoxText read text
 * files; on a failed check they return nullopt and write a message naming the file, for the caller
 * to show.
 */
#include "selection/launcher.h"

#include "shared/tables.h"
#include "shared/textfile.h"

namespace zpb {

SlotPlan slotPlan(const QString& programDir, int streich, int slot)
{
    // Episodes count from zero here but from one in file names: episode 0 gives "1streich-1.jpg",
    // and episodeFile(" O.txt") gives "streich 1 O.txt".
    const QString n = QString::number(streich + 1);
    const QString listen = joinPath(programDir, QStringLiteral("Listen"));
    const QString bilder = joinPath(programDir, QStringLiteral("Bilder"));
    const QString story = joinPath(bilder, n + QStringLiteral("streich-1.jpg"));
    auto episodeFile = [&](const char* ending) {
        return joinPath(listen, QStringLiteral("streich ") + n + QLatin1String(ending));
    };

    SlotPlan p;
    // A slot out of range gets an empty plan: no window name, no files.
    if (slot < 0 || slot >= kSlots)
        return p;
    p.window = QString::fromLatin1(slotTable()[slot].window);
    switch (slot) {
    case 0: p.firstPicture = story; break;
    case 1: case 6: p.firstPicture = story; p.content = episodeFile(".txt"); p.preparing = Preparing::Textanzeige; break;
    case 2: case 9: p.firstPicture = story; p.content = episodeFile(" O.txt"); p.preparing = Preparing::Textanzeige; break;
    case 3: case 4: case 5:
        p.firstPicture = story; p.content = episodeFile(" SLL.txt"); p.preparing = Preparing::Textanzeige; break;
    case 7: case 8: case 13:
        p.content = episodeFile(" Fr.txt"); p.pictureSentences = true; p.preparing = Preparing::Aufgabe; break;
    case 10: case 14: case 20: p.firstPicture = story; break;
    case 11: p.firstPicture = story; p.content = episodeFile(" OReim.txt"); p.preparing = Preparing::Textanzeige; break;
    case 12: p.firstPicture = story; p.content = episodeFile(" FrAn.txt"); p.preparing = Preparing::Textanzeige; break;
    case 15: break;
    case 16:
        p.firstPicture = joinPath(bilder, QStringLiteral("p1.jpg"));
        p.content = joinPath(listen, QStringLiteral("flf.txt"));
        p.preparing = Preparing::Textanzeige;
        break;
    case 17: p.firstPicture = joinPath(bilder, QStringLiteral("Ausmalbilder/Mini/Streich_1.jpg")); break;
    case 18: p.firstPicture = joinPath(bilder, QStringLiteral("Quartett/s1.jpg")); break;
    case 19: p.firstPicture = joinPath(bilder, QStringLiteral("Poster/s1.jpg")); break;
    }
    // Every plan with a first picture sets Bildnummer to 1, matching what the launcher does after
    // the picture loads.
    p.setsBildnummer = !p.firstPicture.isEmpty();
    return p;
}

int16_t slotDot(const SpielstandArray& st, int streich, int slot)
{
    // Slots 15 to 19 read row 0 for any episode, so each of them has one dot shared by all
    // episodes.
    const int row = (slot >= 15 && slot <= 19) ? 0 : streich;
    return st[row][slot][0];
}

QString redDotText()
{
    return QString::fromUtf8("Diese Übung hat noch den roten Punkt.\r\nSie ist noch nicht frei.\r\nProbiere etwas anderes.");
}

std::optional<QStringList> loadContentLines(const QString& path, bool pictureSentences, QString* message)
{
    auto fail = [&](const QString& why) -> std::optional<QStringList> {
        if (message)
            *message = why + QStringLiteral("\r\n") + path;
        return std::nullopt;
    };
    auto lines = readLines(path, kContentFileLimit);
    // A missing, unreadable or empty file all give the same message.
    if (!lines || lines->isEmpty())
        return fail(QString::fromUtf8("Die Übung kann nicht starten. Diese Datei fehlt oder ist leer:"));
    if (lines->size() > kMaxTextLines)
        return fail(QString::fromUtf8("Die Übung kann nicht starten. Diese Datei hat mehr als 400 Zeilen:"));
    if (pictureSentences) {
        // A trailing "Ende" removes the last two lines: seven lines ending in "Ende" leave five;
        // std::max keeps a one-line "Ende" file at zero lines, which then fails the sentence
        // count.
        if (lines->last() == QLatin1String("Ende"))
            lines->resize(std::max<qsizetype>(0, lines->size() - 2));
        if (lines->size() < kMinSentences)
            return fail(QString::fromUtf8("Die Übung kann nicht starten. Diese Datei hat weniger als 5 Sätze:"));
    }
    return lines;
}

std::optional<QString> loadBoxText(const QString& path, QString* message)
{
    // Only a failed read is refused; an empty file gives an empty text, and each line read ends in
    // CR LF.
    auto lines = readLines(path, kContentFileLimit);
    if (!lines) {
        if (message)
            *message = QString::fromUtf8("Die Seite kann nicht starten. Diese Datei fehlt oder ist leer:\r\n") + path;
        return std::nullopt;
    }
    QString text;
    for (const QString& l : *lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

QString missingPictureText(const QString& path)
{
    return QString::fromUtf8("Die Übung kann nicht starten. Dieses Bild fehlt oder ist beschädigt:\r\n") + path;
}

} // namespace zpb
