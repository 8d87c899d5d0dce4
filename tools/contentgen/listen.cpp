#include "listen.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace cg {

namespace {

bool isVowel(QChar c)
{
    return QStringLiteral("aeiouäöüy").contains(c);
}

QString trimPunctuation(QString s)
{
    static const QString punct = QStringLiteral(".,;:!?\"'-)( ");
    while (!s.isEmpty() && punct.contains(s.back()))
        s.chop(1);
    while (!s.isEmpty() && punct.contains(s.front()))
        s.remove(0, 1);
    return s;
}

// A stable pseudo-random order: the same source gives the same content.
quint64 stableHash(const QString& s)
{
    const QByteArray h = QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha1);
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | quint8(h[i]);
    return v;
}

} // namespace

QString lastWord(const QString& line)
{
    const QString t = trimPunctuation(line);
    const int sp = t.lastIndexOf(QLatin1Char(' '));
    return trimPunctuation(sp < 0 ? t : t.mid(sp + 1));
}

QString withoutLastWord(const QString& line)
{
    const QString t = trimPunctuation(line);
    const int sp = t.lastIndexOf(QLatin1Char(' '));
    return sp < 0 ? QString() : t.left(sp);
}

QString rhymeKey(const QString& word)
{
    const QString w = word.toLower();
    // Vowel groups as (start, end) from the back.
    QList<int> starts;
    int i = w.size() - 1;
    while (i >= 0) {
        if (isVowel(w[i])) {
            while (i >= 0 && isVowel(w[i]))
                --i;
            starts.prepend(i + 1);
        } else {
            --i;
        }
    }
    if (starts.isEmpty())
        return w;
    int from = starts.last();
    // An unstressed final "e" syllable (-e, -en, -er, -el, -em, -es) carries
    // no rhyme on its own: take the vowel before it as well.
    const QString tail = w.mid(from);
    static const QRegularExpression schwa(QStringLiteral("^e[nrlms]?$"));
    if (starts.size() > 1 && schwa.match(tail).hasMatch())
        from = starts[starts.size() - 2];
    return w.mid(from);
}

GapSections rhymeTasks(const Story& story, int episode)
{
    // Pool of wrong words: every line-end word of the episode.
    QStringList pool;
    QSet<QString> seen;
    for (const Page& p : story.pages) {
        for (const QString& v : p.verses) {
            const QString w = lastWord(v);
            if (!w.isEmpty() && !seen.contains(w.toLower())) {
                seen.insert(w.toLower());
                pool << w;
            }
        }
    }

    GapSections sections;
    for (const Page& p : story.pages) {
        QList<GapTask> tasks;
        for (int c = 0; c + 1 < p.verses.size(); c += 2) {
            GapTask t;
            t.line1 = p.verses[c];
            const QString right = lastWord(p.verses[c + 1]);
            t.line2 = withoutLastWord(p.verses[c + 1]) + QLatin1Char(' ') + QLatin1String(kGap);
            t.whole = p.verses[c] + QLatin1Char(' ') + p.verses[c + 1];
            t.answers << right;
            const QString keyRight = rhymeKey(right);
            const QString keyFirst = rhymeKey(lastWord(p.verses[c]));
            QStringList candidates;
            for (const QString& w : pool) {
                const QString k = rhymeKey(w);
                if (w.compare(right, Qt::CaseInsensitive) == 0 || k == keyRight || k == keyFirst)
                    continue;
                if (k.endsWith(keyRight) || keyRight.endsWith(k))
                    continue;
                candidates << w;
            }
            const QString seed = QStringLiteral("%1/%2/%3").arg(episode).arg(p.number).arg(c);
            std::sort(candidates.begin(), candidates.end(), [&](const QString& a, const QString& b) {
                return stableHash(seed + a) < stableHash(seed + b);
            });
            for (int k = 0; k < 5 && k < candidates.size(); ++k)
                t.answers << candidates[k];
            tasks << t;
        }
        sections << tasks;
    }
    return sections;
}

GapSections answerTasks(const Story& story)
{
    GapSections sections;
    for (const Page& p : story.pages) {
        GapTask t;
        t.line1 = p.question.question;
        t.line2 = p.question.answerLine;
        t.answers << p.question.right << p.question.wrong;
        QString done = p.question.answerLine;
        done.chop(3);
        t.whole = p.question.question + QLatin1Char(' ') + done + p.question.right + QLatin1Char('.');
        sections << QList<GapTask>{t};
    }
    return sections;
}

QStringList gapListLines(const GapSections& sections)
{
    QStringList out{QString(), QString()};
    for (const QList<GapTask>& tasks : sections) {
        for (const GapTask& t : tasks) {
            out << t.line1 << t.line2 << t.answers << QString();
        }
        out << QString();
    }
    out << QStringLiteral("Ende");
    return out;
}

QStringList pageTextLines(const QList<QStringList>& pages)
{
    QStringList out;
    for (const QStringList& page : pages) {
        out << page;
        out << QString();
    }
    return out;
}

QStringList splitForReading(const QString& verse)
{
    if (verse.size() <= 34)
        return {verse};
    const int middle = verse.size() / 2;
    int best = -1;
    static const QStringList seps{QStringLiteral(", "), QStringLiteral(" - ")};
    for (const QString& sep : seps) {
        for (int at = verse.indexOf(sep); at >= 0; at = verse.indexOf(sep, at + 1)) {
            const int cut = sep == QStringLiteral(", ") ? at + 1 : at;
            if (cut < 12 || verse.size() - cut < 12)
                continue;
            if (best < 0 || std::abs(cut - middle) < std::abs(best - middle))
                best = cut;
        }
    }
    if (best < 0)
        return {verse};
    // The dash stays at the start of the second half.
    return {verse.left(best).trimmed(), verse.mid(best).trimmed()};
}

QStringList sentences(const QString& text)
{
    QStringList out;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        current += text[i];
        const QChar c = text[i];
        if ((c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?'))
            && (i + 1 == text.size() || text[i + 1] == QLatin1Char(' '))) {
            // A quote that closes right after the mark belongs to the sentence.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                current += text[++i];
            }
            out << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QStringList pictureSentenceLines(const Story& story)
{
    QStringList out;
    for (const Page& p : story.pages)
        out << p.pictureSentence;
    out << QString() << QStringLiteral("Ende");
    return out;
}

QList<double> profileValues(const std::array<int, 7>& pagesPerEpisode)
{
    QList<double> values;
    for (int e = 0; e < 7; ++e) {
        const int P = pagesPerEpisode[size_t(e)];
        const int half = (P + 1) / 2;
        // {seconds, pages or tasks, right answers or actions} per slot 0..14
        const int table[15][3] = {
            {4 * P, P - 1, half},        // 0 sehen und hören: listen to half the pages
            {5 * P, P - 1, 0},           // 1 hören und mitlesen
            {5 * P, P - 1, 0},           // 2 hören und lesen (Original)
            {4 * P, P - 1, 0},           // 3 Englisch hören
            {4 * P, P - 1, 0},           // 4 Französisch hören
            {6 * P, P - 1, 0},           // 5 selbst lesen (leicht)
            {8 * P, P - 1, 0},           // 6 selbst lesen
            {60, 5, 5},                  // 7 Bild zum Satz finden
            {60, 5, 5},                  // 8 Satz zum Bild finden
            {8 * P, P - 1, 0},           // 9 selbst lesen (Original)
            {5 * P, P - 1, P - 1},       // 10 selbst erzählen: a take on nearly every page
            {60, P, P},                  // 11 Reime finden: half of the rhymes
            {60, P - 1, (2 * P + 2) / 3},// 12 Inhalt kennen: two thirds of the answers
            {60, 5, 10},                 // 13 Bilder ordnen: five pairs
            {30, half, 0},               // 14 listening to a classmate
        };
        for (const auto& row : table)
            for (int v : row)
                values << double(v);
    }
    return values;
}

} // namespace cg
