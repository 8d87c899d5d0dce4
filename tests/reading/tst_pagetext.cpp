/*
 * Checks how Textanzeige turns the 1-based lines G().Textzeilen, up to G().Zeilenzahl, into the
 * text for page G().Bildnummer. An empty line closes a page, and the lines of one page are joined
 * with a blank line between them. The result goes to both RichTextBox1 and G().Anzeigetext, and
 * the box is shown. When the page has no closing empty line within the count, the box keeps its
 * previous text.
 */
#include "fixture.h"

#include <QTextBlock>
#include <QtTest>

using namespace zpb;
using namespace zpb::test;

class PageTextTest : public QObject {
    Q_OBJECT
private slots:
    void pages_data();
    void pages();
    void pageNotFoundKeepsTheOldText_data();
    void pageNotFoundKeepsTheOldText();
    void indentedAndUnselected();
};

void PageTextTest::pages_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shown");

    // Page 1 is A and B, closed by the empty third line; page 2 is C.
    const QStringList two{"A", "B", "", "C", ""};
    QTest::newRow("first page joins its verses") << two << 1 << "A\r\n\r\nB";
    QTest::newRow("second page") << two << 2 << "C";
    // The second empty line closes page 2 with nothing in it, so B becomes page 3.
    const QStringList gap{"A", "", "", "B", ""};
    QTest::newRow("two empty lines close an empty page") << gap << 2 << "";
    QTest::newRow("page after the empty page") << gap << 3 << "B";
    QTest::newRow("one blank is a verse") << QStringList{"A", " ", "B", ""} << 1 << "A\r\n\r\n \r\n\r\nB";
    QTest::newRow("line of blanks only") << QStringList{" ", "", "C", ""} << 1 << " ";
}

void PageTextTest::pages()
{
    QFETCH(QStringList, lines);
    QFETCH(int, page);
    QFETCH(QString, shown);

    TestEnv env;
    Form4& w = Forms::get<Form4>();
    // The box starts with old text and hidden, so the test checks both that the text is replaced
    // and that the box is shown.
    w.RichTextBox1->setText("vorher");
    for (int i = 0; i < lines.size(); ++i)
        G().Textzeilen[i + 1] = lines[i];
    G().Zeilenzahl = int16_t(lines.size());
    G().Bildnummer = int16_t(page);
    w.RichTextBox1->hide();
    w.Textanzeige();
    QCOMPARE(w.RichTextBox1->Text(), shown);
    QCOMPARE(G().Anzeigetext, shown);
    QVERIFY(!w.RichTextBox1->isHidden());
}

void PageTextTest::pageNotFoundKeepsTheOldText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("zeilenzahl");
    QTest::addColumn<int>("page");

    // Page 2 would be B, but no empty line follows it within the count of 3.
    QTest::newRow("last page not closed") << QStringList{"A", "", "B"} << 3 << 2;
    QTest::newRow("fewer pages than pictures") << QStringList{"A", ""} << 2 << 5;
    // Lines beyond Zeilenzahl belong to an earlier file.
    QTest::newRow("stale lines beyond the count") << QStringList{"A", "", "B", ""} << 3 << 2;
}

void PageTextTest::pageNotFoundKeepsTheOldText()
{
    QFETCH(QStringList, lines);
    QFETCH(int, zeilenzahl);
    QFETCH(int, page);

    TestEnv env;
    Form10& w = Forms::get<Form10>();
    // Page 1 is shown first so the box holds a known text that must survive the second call.
    G().Textzeilen[1] = "A";
    G().Textzeilen[2] = "";
    G().Bildnummer = 1;
    G().Zeilenzahl = 2;
    w.Textanzeige();
    QCOMPARE(w.RichTextBox1->Text(), QString("A"));

    for (int i = 0; i < lines.size(); ++i)
        G().Textzeilen[i + 1] = lines[i];
    G().Zeilenzahl = int16_t(zeilenzahl);
    G().Bildnummer = int16_t(page);
    w.Textanzeige();
    QCOMPARE(w.RichTextBox1->Text(), QString("A"));
    QVERIFY(!w.RichTextBox1->isHidden());
}

void PageTextTest::indentedAndUnselected()
{
    TestEnv env;
    Form9& w = Forms::get<Form9>();
    G().Textzeilen[1] = "Vers eins";
    G().Textzeilen[2] = "Vers zwei";
    G().Textzeilen[3] = "";
    G().Zeilenzahl = 3;
    G().Bildnummer = 1;
    w.Textanzeige();
    QCOMPARE(w.RichTextBox1->SelLength(), 0);
    QCOMPARE(w.RichTextBox1->SelStart(), 0);
    // Every block must have a left margin, not only the first one.
    for (QTextBlock b = w.RichTextBox1->document()->begin(); b.isValid(); b = b.next())
        QVERIFY(b.blockFormat().leftMargin() > 0);
    QCOMPARE(w.RichTextBox1->font().pointSizeF(), 18.0);
}

QTEST_MAIN(PageTextTest)
#include "tst_pagetext.moc"
