#pragma once
// The UTF-8 sources under texts/: episodes, the second story, hints, plain texts.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace cg {

struct Question {
    QString question;   // first text line
    QString answerLine; // second text line, ends in the gap "___"
    QString right;
    QStringList wrong;  // five
};

struct Page {
    int number = 0;
    QStringList verses; // couplets: lines 0+1, 2+3, ...
    QString easy;       // German, simple sentences
    QString english;
    QString french;
    QString pictureSentence;
    Question question;
    QString scene;      // what the picture shows (see scene.h)
};

struct Story {
    QString title;            // "Der salzige Kuchen"
    int coverPage = 1;        // page whose picture stands for the whole story
    QList<int> quartetPages;  // four pages that become the quartet cards
    QStringList quartetNames; // their captions
    QList<Page> pages;
};

// Reads a story source. `full` is false for the second story, which has
// verses and scenes only. Problems go to *error.
bool parseStory(const QString& path, bool full, Story* story, QString* error);

// "CODE: text" lines, '#' comments. Keeps file order.
bool parseCodes(const QString& path, QList<QPair<QString, QString>>* codes, QString* error);

// A plain UTF-8 text file as lines (no comment handling).
bool readPlainLines(const QString& path, QStringList* lines, QString* error);

// "Erster" .. "Siebter" for 1..7.
QString ordinalWord(int episode);

} // namespace cg
