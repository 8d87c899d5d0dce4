#pragma once
// One print of a reward sheet, run on a worker thread so that a printer
// which takes its time never holds up the windows. The window polls the
// job from its timer, the way it polls everything else.

#include <QString>
#include <atomic>
#include <memory>

namespace zpb {

class PrintJob {
public:
    enum Result { Pending, Printed, NoPrinter, NoPicture, PrinterError };

    struct Order {
        QString picture;      // the print picture's file
        bool stretched = true; // over the whole page, else natural size centred
        double twipsPerPixel = 15; // the screen's, for the natural size
        QString title;        // the document's name in the printer queue
    };

    // Starts the print; the printer is made here, on the caller's thread.
    static std::shared_ptr<PrintJob> start(const Order& order);

    Result result() const { return Result(m_result.load()); }
    bool finished() const { return result() != Pending; }

private:
    std::atomic<int> m_result{Pending};
};

} // namespace zpb
