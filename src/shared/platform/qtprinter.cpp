/*
 * Prints pictures on the default printer, which is looked up once on first use and set to full
 * page, so coordinates start at the paper's corner. The painter begins with the first drawPicture,
 * which also names the document, and endDoc ends the job. All positions come in twips (1440 per
 * inch, 20 per point) and are scaled to printer dots.
 */
#include "shared/platform/qtprinter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace zpb {

namespace {

constexpr double kTwipsPerPoint = 20.0;

class QtPrinter : public Printer {
public:
    bool available() override { return ready(); }

    void setTitle(const QString& title) override { m_title = title; }

    QSizeF pageSizeTwips() override
    {
        if (!ready())
            return {};
        // The whole paper, as the printer's page layout gives it.
        const QRectF paper = m_printer->paperRect(QPrinter::Point);
        // A Letter sheet of 612×792 points gives 12240×15840 twips.
        return {std::round(paper.width() * kTwipsPerPoint), std::round(paper.height() * kTwipsPerPoint)};
    }

    bool drawPicture(const QImage& picture, const QRectF& twips) override
    {
        if (!ready() || picture.isNull())
            return false;
        if (!m_painter) {
            if (!m_title.isEmpty())
                m_printer->setDocName(m_title);
            m_painter = std::make_unique<QPainter>();
            if (!m_painter->begin(m_printer.get())) {
                // Reset on failure, so the next drawPicture tries to begin again.
                m_painter.reset();
                return false;
            }
            m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        }
        // Device units are printer dots from the paper's corner (full page).
        const double k = m_printer->resolution() / 1440.0;
        m_painter->drawImage(QRectF(twips.x() * k, twips.y() * k, twips.width() * k, twips.height() * k), picture);
        return m_printer->printerState() != QPrinter::Error;
    }

    bool endDoc() override
    {
        // Nothing was drawn and no job started: success only if a printer exists.
        if (!m_painter)
            return ready();
        const bool ended = m_painter->end();
        m_painter.reset();
        return ended && m_printer->printerState() != QPrinter::Error && m_printer->printerState() != QPrinter::Aborted;
    }

private:
    bool ready()
    {
        // The answer is kept, absence included, so a printer added later is not seen by this
        // object.
        if (!m_checked) {
            m_checked = true;
            const QPrinterInfo info = QPrinterInfo::defaultPrinter();
            if (!info.isNull()) {
                m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
                m_printer->setFullPage(true);
                if (!m_printer->isValid())
                    m_printer.reset();
            }
        }
        return m_printer != nullptr;
    }

    bool m_checked = false;
    QString m_title;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
};

} // namespace

std::unique_ptr<Printer> createQtPrinter() { return std::make_unique<QtPrinter>(); }

} // namespace zpb
