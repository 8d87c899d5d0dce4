#pragma once
// A printer that records what it is asked to print. It may report no
// printer, fail, or hold a print until the test lets it go. Prints run on a
// worker thread, so the log is shared and guarded.

#include "shared/platform/media.h"

#include <QList>
#include <QMutex>
#include <QRectF>
#include <QSemaphore>
#include <QSize>
#include <QStringList>
#include <memory>

namespace zpb::test {

struct PrinterLog {
    QMutex mutex;
    bool available = true;
    bool failDraw = false;
    bool hold = false;          // drawPicture waits for release()
    QSemaphore held;            // released once per held print
    QSizeF page{11906, 16838};  // A4 in twips
    QList<QRectF> drawn;
    QList<QSize> pictures;
    QStringList titles;
    int ended = 0;

    void install()
    {
        setPrinterFactory([this] { return std::unique_ptr<Printer>(new Fake(this)); });
    }
    int endedCount()
    {
        QMutexLocker l(&mutex);
        return ended;
    }
    int drawnCount()
    {
        QMutexLocker l(&mutex);
        return int(drawn.size());
    }

private:
    class Fake : public Printer {
    public:
        explicit Fake(PrinterLog* log) : m_log(log) {}
        bool available() override { return m_log->available; }
        void setTitle(const QString& t) override
        {
            QMutexLocker l(&m_log->mutex);
            m_log->titles << t;
        }
        QSizeF pageSizeTwips() override { return m_log->page; }
        bool drawPicture(const QImage& picture, const QRectF& twips) override
        {
            if (m_log->hold)
                m_log->held.acquire();
            QMutexLocker l(&m_log->mutex);
            if (m_log->failDraw)
                return false;
            m_log->drawn << twips;
            m_log->pictures << picture.size();
            return true;
        }
        bool endDoc() override
        {
            QMutexLocker l(&m_log->mutex);
            ++m_log->ended;
            return true;
        }

    private:
        PrinterLog* m_log;
    };
};

} // namespace zpb::test
