/*
 * Prints one reward picture on a detached worker thread and reports the outcome through an atomic
 * that the window polls. start makes the printer on the caller's thread. The worker then calls
 * print, which checks the printer, reads the picture, places it with rewards::printRect, ends the
 * document and stores the result.
 */
#include "extras/printjob.h"

#include "extras/rewards.h"
#include "shared/platform/media.h"
#include "shared/platform/pictures.h"
#include "shared/textfile.h"

#include <QImage>
#include <QImageReader>
#include <thread>

namespace zpb {

namespace {
PrintJob::Result print(Printer& printer, const PrintJob::Order& order)
{
    if (!printer.available())
        return PrintJob::NoPrinter;
    printer.setTitle(order.title);
    const QSizeF page = printer.pageSizeTwips();
    QImageReader reader(resolvePath(order.picture));
    readOwnFormatOnly(reader);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return PrintJob::NoPicture;
    // Pixels become twips at the screen's ratio: an 800-pixel-wide picture at 15 twips per pixel
    // is placed 12000 twips wide when not stretched.
    const rewards::Rect r = rewards::printRect(order.stretched, page.width(), page.height(),
                                               picture.width() * order.twipsPerPixel,
                                               picture.height() * order.twipsPerPixel);
    if (!printer.drawPicture(picture, QRectF(r.left, r.top, r.width, r.height)))
        return PrintJob::PrinterError;
    return printer.endDoc() ? PrintJob::Printed : PrintJob::PrinterError;
}
} // namespace

std::shared_ptr<PrintJob> PrintJob::start(const Order& order)
{
    auto job = std::make_shared<PrintJob>();
    std::shared_ptr<Printer> printer = createPrinter();
    // Detached: a printer that never answers keeps only this thread.
    std::thread([job, printer, order] {
        // Without a printer object the result is PrinterError, not NoPrinter.
        Result r = PrinterError;
        if (printer)
            r = print(*printer, order);
        // The lambda holds its own shared_ptr to the job, so the store stays valid even after the
        // window drops its copy.
        job->m_result.store(r);
    }).detach();
    return job;
}

} // namespace zpb
