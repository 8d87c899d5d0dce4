/*
 * Adds a read-only text box beside the page picture and fills PageWindow's two hooks. Textanzeige
 * cuts page Bildnummer out of the loaded text lines and indents its paragraphs. Zentrieren lays
 * out picture and text with pageFit, then places the beetle. Paging calls both after each page
 * change.
 */
#include "reading/readingwindow.h"

#include "reading/layout.h"
#include "reading/pagetext.h"
#include "shared/state.h"

#include <QTextBlockFormat>
#include <QTextCursor>

namespace zpb {

ReadingWindow::ReadingWindow(const Design& design) : PageWindow(design)
{
    RichTextBox1 = new RichTextBox(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setFont(childFont(18));
    RichTextBox1->setReadOnly(true);
    RichTextBox1->setAccessibleName(QStringLiteral("Text der Seite"));
}

void ReadingWindow::Textanzeige()
{
    ProgramState& g = G();
    // Bildnummer is also the page number: page p is the text closed by the p-th empty line of
    // Textzeilen.
    const reading::PageText page = reading::cutPage(g.Textzeilen, g.Zeilenzahl, g.Bildnummer);
    // Anzeigetext takes even the partial text of an unclosed page, and the selection below spans
    // that length.
    g.Anzeigetext = page.text;
    // A page that is not found leaves the old text in the box.
    if (page.found)
        RichTextBox1->setText(page.text);
    // The page's paragraphs stand 100 twips in from the box's edge.
    RichTextBox1->setSelStart(0);
    // The selection set here is what the text cursor's merged block format reaches. Resetting it
    // to length 0 afterwards leaves nothing shown as selected.
    RichTextBox1->setSelLength(int(g.Anzeigetext.size()));
    QTextCursor c = RichTextBox1->textCursor();
    QTextBlockFormat f;
    f.setLeftMargin(100.0 / twipsPerPixel());
    c.mergeBlockFormat(f);
    RichTextBox1->setSelStart(0);
    RichTextBox1->setSelLength(0);
    RichTextBox1->show();
}

void ReadingWindow::Zentrieren()
{
    const bool keepBeetleLeft = design().beetleKeepsLeft;
    // With beetleKeepsLeft the beetle is hidden while the picture moves; placeBeetle shows it
    // again.
    if (keepBeetleLeft)
        Kaefer->hide();
    // Natural picture sizes come in pixels and are converted to twips with tpp before pageFit.
    const double tpp = twipsPerPixel();
    const QSize nat = Image1->naturalSize();
    const double clear = reading::clearance(twTop(Command6), twHeight(Command6));
    const reading::PageFit fit = reading::pageFit(ScaleWidth(), ScaleHeight(), twTop(Command2), clear,
                                                  nat.width() * tpp, nat.height() * tpp);
    Image1->setStretch(true);
    setTwGeometry(Image1, fit.image.left, fit.image.top, fit.image.width, fit.image.height);
    setTwGeometry(RichTextBox1, fit.text.left, fit.text.top, fit.text.width, fit.text.height);
    placeBeetle(keepBeetleLeft);
}

} // namespace zpb
