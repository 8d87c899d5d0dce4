/*
 * Turns a short line-based text into HTML and prints it onto A4 pages of a PDF with a cover image.
 * htmlOf builds the markup and writeManual lays it out through QTextDocument into a memory buffer.
 * The creation stamp is then rewritten so that repeated runs give identical bytes, and only after
 * that does the file get written.
 */
#include "manual.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

namespace cg {

namespace {

// Each line is trimmed and sorted by its prefix. "## " and "# " become headings, "- " becomes list
// items, and any other line joins the open paragraph with a space. For example "a", "b", "", "- x"
// gives <p>a b</p><ul><li>x</li></ul>, with all text HTML-escaped.
QString htmlOf(const QStringList& source)
{
    QString html = QStringLiteral("<html><body style=\"font-family:'DejaVu Sans'; font-size:11pt;\">");
    // The source names the image resource that writeManual registers on the document, so the cover
    // comes from memory.
    html += QStringLiteral("<p align=\"center\"><img src=\"cover.png\" width=\"420\"></p>");
    bool inList = false;
    QString para;
    auto flush = [&] {
        if (!para.isEmpty())
            html += QStringLiteral("<p>%1</p>").arg(para.toHtmlEscaped());
        para.clear();
    };
    auto closeList = [&] {
        if (inList)
            html += QStringLiteral("</ul>");
        inList = false;
    };
    for (const QString& raw : source) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            flush();
            closeList();
        } else if (line.startsWith(QStringLiteral("## "))) {
            flush();
            closeList();
            html += QStringLiteral("<h2 style=\"color:#316ac5;\">%1</h2>").arg(line.mid(3).toHtmlEscaped());
        } else if (line.startsWith(QStringLiteral("# "))) {
            flush();
            closeList();
            html += QStringLiteral("<h1 align=\"center\">%1</h1>").arg(line.mid(2).toHtmlEscaped());
        } else if (line.startsWith(QStringLiteral("- "))) {
            flush();
            if (!inList)
                html += QStringLiteral("<ul>");
            inList = true;
            html += QStringLiteral("<li>%1</li>").arg(line.mid(2).toHtmlEscaped());
        } else {
            para += (para.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        }
    }
    flush();
    closeList();
    html += QStringLiteral("</body></html>");
    return html;
}

} // namespace

bool writeManual(const QString& path, const QStringList& source, const QImage& cover, QString* error)
{
    // The PDF goes to memory first so its stamp can be changed before anything reaches disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(QStringLiteral("Zappelbuben - Handbuch"));
        pdf.setCreator(QStringLiteral("Funkelhaus"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        // At 96 dpi the printable width of 170 mm is about 642 pixels, so the 420-pixel cover
        // fits.
        pdf.setResolution(96);
        QTextDocument doc;
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("cover.png")), cover);
        doc.setHtml(htmlOf(source));
        // Lay the text out over the whole printable width.
        doc.setPageSize(QSizeF(pdf.width(), pdf.height()));
        doc.print(&pdf);
    }
    // The writer stamps the time of making; a fixed date keeps the file the
    // same from run to run (same length, so the offsets stay right).
    QByteArray bytes = buffer.data();
    static const QRegularExpression date(QStringLiteral("D:\\d{14}"));
    // Latin-1 maps each byte to one character and back, so the binary stream and its length
    // survive the round trip.
    QString latin = QString::fromLatin1(bytes);
    latin.replace(date, QStringLiteral("D:20240101000000"));
    bytes = latin.toLatin1();

    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file in
    // place. error must be non-null when this fails.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace cg
