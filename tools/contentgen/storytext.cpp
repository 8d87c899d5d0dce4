/*
 * Reads the UTF-8 sources into Story values, code lists and plain lines. readUtf8 loads a file and
 * splits it into lines; parseStory then walks those lines, treating keys before the first "= n"
 * marker as story headers and later keys as belonging to the current page. After the walk it
 * checks the whole story, requiring more when full is true. Every failure returns false with a
 * message prefixed by the path, and by the line number where one applies.
 */
#include "storytext.h"

#include <QFile>

namespace cg {

namespace {

bool readUtf8(const QString& path, QStringList* lines, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    QString text = QString::fromUtf8(f.readAll());
    // CRLF becomes LF so no line keeps a trailing '\r'.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    *lines = text.split(QLatin1Char('\n'));
    // A final newline leaves an empty last element, so it is removed.
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

QString where(const QString& path, int lineNo)
{
    return QStringLiteral("%1:%2: ").arg(path).arg(lineNo);
}

bool parseQuestion(const QString& value, Question* q, QString* why)
{
    // Splitting on " | " with its spaces lets a bare '|' stay inside text. "Was fehlt? | Er nimmt
    // ___ | Salz | Zucker;Mehl;Ei;Milch;Butter" gives four parts and five wrong answers.
    const QStringList parts = value.split(QStringLiteral(" | "));
    if (parts.size() != 4) {
        *why = QStringLiteral("a question needs four parts separated by \" | \"");
        return false;
    }
    q->question = parts[0].trimmed();
    q->answerLine = parts[1].trimmed();
    q->right = parts[2].trimmed();
    q->wrong.clear();
    for (const QString& w : parts[3].split(QLatin1Char(';')))
        q->wrong << w.trimmed();
    if (!q->answerLine.endsWith(QStringLiteral(" ___"))) {
        *why = QStringLiteral("the answer line must end in \" ___\"");
        return false;
    }
    if (q->wrong.size() != 5) {
        *why = QStringLiteral("a question needs five wrong answers");
        return false;
    }
    // The wrong answers, the right answer and the question must all be non-empty, so "a;;b" fails
    // here; the answer line is already non-empty because of its " ___" ending.
    QStringList all = q->wrong;
    all << q->right << q->question;
    for (const QString& s : all) {
        if (s.isEmpty()) {
            *why = QStringLiteral("empty part in a question");
            return false;
        }
    }
    return true;
}

} // namespace

QString ordinalWord(int episode)
{
    static const char* const words[] = {"Erster", "Zweiter", "Dritter", "Vierter",
                                        "Fünfter", "Sechster", "Siebter"};
    // Numbers outside 1..7 give an empty string.
    if (episode < 1 || episode > 7)
        return QString();
    return QString::fromUtf8(words[episode - 1]);
}

bool parseStory(const QString& path, bool full, Story* story, QString* error)
{
    QStringList lines;
    if (!readUtf8(path, &lines, error))
        return false;
    *story = Story();
    Page* page = nullptr;
    QString quartet;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const int lineNo = i + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QStringLiteral("= "))) {
            bool ok = false;
            const int n = line.mid(2).trimmed().toInt(&ok);
            // Pages must run 1, 2, 3 with no gaps, so "= 3" is accepted only after two pages.
            if (!ok || n != story->pages.size() + 1) {
                *error = where(path, lineNo) + QStringLiteral("pages must be numbered 1, 2, 3 ...");
                return false;
            }
            story->pages.append(Page());
            // page is set again after every append, because appending may move the list's
            // elements.
            page = &story->pages.last();
            page->number = n;
            continue;
        }
        const int colon = line.indexOf(QLatin1Char(':'));
        // Rejects lines with no colon (-1) and lines with an empty key (0).
        if (colon < 1) {
            *error = where(path, lineNo) + QStringLiteral("expected \"Key: value\"");
            return false;
        }
        // The key is not trimmed, so "V :" gives the key "V " and is reported as unknown.
        const QString key = line.left(colon);
        const QString value = line.mid(colon + 1).trimmed();
        if (!page) {
            if (key == QStringLiteral("Titel")) {
                story->title = value;
            } else if (key == QStringLiteral("Titelbild")) {
                // A value that is not a number gives 0, which the cover page check below rejects.
                story->coverPage = value.toInt();
            } else if (key == QStringLiteral("Quartett")) {
                quartet = value;
            } else {
                *error = where(path, lineNo) + QStringLiteral("unknown header ") + key;
                return false;
            }
            continue;
        }
        QString why;
        // Repeated V lines add verses; a repeated key of any other kind replaces the earlier
        // value.
        if (key == QStringLiteral("V"))
            page->verses << value;
        else if (key == QStringLiteral("L"))
            page->easy = value;
        else if (key == QStringLiteral("E"))
            page->english = value;
        else if (key == QStringLiteral("F"))
            page->french = value;
        else if (key == QStringLiteral("B"))
            page->pictureSentence = value;
        else if (key == QStringLiteral("S"))
            page->scene = value;
        else if (key == QStringLiteral("Q")) {
            if (!parseQuestion(value, &page->question, &why)) {
                *error = where(path, lineNo) + why;
                return false;
            }
        } else {
            *error = where(path, lineNo) + QStringLiteral("unknown key ") + key;
            return false;
        }
    }

    if (story->title.isEmpty() || story->pages.isEmpty()) {
        *error = path + QStringLiteral(": no title or no pages");
        return false;
    }
    if (story->coverPage < 1 || story->coverPage > story->pages.size()) {
        *error = path + QStringLiteral(": Titelbild names no page");
        return false;
    }
    for (const Page& p : story->pages) {
        const QString at = QStringLiteral("%1, page %2: ").arg(path).arg(p.number);
        // Verses need an even, non-zero count, e.g. 2 or 4 lines.
        if (p.verses.isEmpty() || p.verses.size() % 2 != 0) {
            *error = at + QStringLiteral("verses come in rhyming pairs");
            return false;
        }
        if (p.scene.isEmpty()) {
            *error = at + QStringLiteral("no scene");
            return false;
        }
        // The Q line counts as present when the question has a right answer.
        if (full && (p.easy.isEmpty() || p.english.isEmpty() || p.french.isEmpty()
                     || p.pictureSentence.isEmpty() || p.question.right.isEmpty())) {
            *error = at + QStringLiteral("needs L, E, F, B and Q");
            return false;
        }
    }
    if (full) {
        // Entries look like "2 Der Bäcker": the number before the first space is the page, the
        // rest is the caption. The Quartett header is parsed only when full is true.
        for (const QString& item : quartet.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = item.trimmed();
            const int sp = t.indexOf(QLatin1Char(' '));
            // Entries with no space, or a number that is not a page, give 0 or an out-of-range
            // value and fail.
            const int n = sp > 0 ? t.left(sp).toInt() : 0;
            if (n < 1 || n > story->pages.size()) {
                *error = path + QStringLiteral(": bad quartet entry ") + t;
                return false;
            }
            story->quartetPages << n;
            story->quartetNames << t.mid(sp + 1).trimmed();
        }
        // Exactly four entries are needed; the same page may appear more than once.
        if (story->quartetPages.size() != 4) {
            *error = path + QStringLiteral(": a quartet has four cards");
            return false;
        }
    }
    return true;
}

bool parseCodes(const QString& path, QList<QPair<QString, QString>>* codes, QString* error)
{
    QStringList lines;
    if (!readUtf8(path, &lines, error))
        return false;
    codes->clear();
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 1) {
            *error = where(path, i + 1) + QStringLiteral("expected \"CODE: text\"");
            return false;
        }
        // Every code is kept, duplicates included.
        codes->append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

bool readPlainLines(const QString& path, QStringList* lines, QString* error)
{
    // Lines get the same CRLF handling as stories, but no lines are skipped.
    return readUtf8(path, lines, error);
}

} // namespace cg
