// File work done off the GUI thread: its result comes back, a job off the
// GUI thread just runs, and jobs never overlap.

#include "shared/platform/filejob.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

using namespace zpb;

// Each test below drives runFileJob from the GUI thread or from a plain std::thread and checks
// which thread runs the job and what is left behind.
class FileJobTest : public QObject {
    Q_OBJECT
private slots:
    void resultComesBackAfterTheJob();
    void offTheGuiThreadTheJobJustRuns();
    void aJobAskedMeanwhileWaitsForTheRunningOne();
};

void FileJobTest::resultComesBackAfterTheJob()
{
    QThread* jobThread = nullptr;
    bool busyCursor = false;
    const QString result = runFileJob([&] {
        jobThread = QThread::currentThread();
        // This blocking call returns only if runFileJob keeps the GUI thread handling events while
        // the job runs; inside it, the job sees whether the wait cursor is showing.
        QMetaObject::invokeMethod(
            qApp, [&] { busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; },
            Qt::BlockingQueuedConnection);
        return QStringLiteral("gespeichert");
    });
    QCOMPARE(result, QStringLiteral("gespeichert"));
    QVERIFY(jobThread && jobThread != qApp->thread());
    QVERIFY(busyCursor);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!fileJobRunning());
}

void FileJobTest::offTheGuiThreadTheJobJustRuns()
{
    std::thread::id caller, ran;
    int result = 0;
    // A plain std::thread is not the GUI thread, so the job should run inline on it and pass its
    // value straight through.
    std::thread t([&] {
        caller = std::this_thread::get_id();
        result = runFileJob([&] {
            ran = std::this_thread::get_id();
            return 7;
        });
    });
    t.join();
    QCOMPARE(result, 7);
    QVERIFY(ran == caller);
}

void FileJobTest::aJobAskedMeanwhileWaitsForTheRunningOne()
{
    // Notes come from the job threads and from the GUI thread, so the log is guarded.
    std::mutex m;
    QStringList log;
    auto note = [&](const QString& what) {
        const std::lock_guard<std::mutex> hold(m);
        log << what;
    };
    std::atomic<bool> running{false}, asked{false};
    // This timer can fire only while A's runFileJob handles events, so B is asked while A runs;
    // B's notes then land inside A's.
    QTimer::singleShot(0, this, [&] {
        QElapsedTimer waited;
        waited.start();
        // The 5 s caps end the wait loops if the other side never signals.
        while (!running && waited.elapsed() < 5000)
            QThread::msleep(5);
        note("B asked");
        asked = true;
        runFileJob([&] { note("B runs"); });
        note("B back");
    });
    runFileJob([&] {
        note("A runs");
        running = true;
        QElapsedTimer waited;
        waited.start();
        while (!asked && waited.elapsed() < 5000)
            QThread::msleep(5);
        // Long enough for B to have started had it not waited.
        QThread::msleep(100);
        note("A ends");
    });
    note("A back");
    QCOMPARE(log, QStringList({"A runs", "B asked", "A ends", "B runs", "B back", "A back"}));
}

QTEST_MAIN(FileJobTest)
#include "tst_filejob.moc"
