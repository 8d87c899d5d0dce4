// A bare Qt window for the start-up comparison: the application object, one
// window with a line of text, shown and painted. Prints the monotonic clock
// at the first paint and the number of libraries mapped then.

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
class Window : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QLabel::paintEvent(e);
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        QFile maps(QStringLiteral("/proc/self/maps"));
        QStringList libs;
        if (maps.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : maps.readAll().split('\n')) {
                const int at = line.indexOf('/');
                if (at >= 0 && line.contains(".so") && !libs.contains(QString::fromLocal8Bit(line.mid(at))))
                    libs << QString::fromLocal8Bit(line.mid(at));
            }
        }
        const QString listFile = qEnvironmentVariable("ZPB_BENCH_LIBS");
        if (!listFile.isEmpty()) {
            QFile f(listFile);
            if (f.open(QIODevice::WriteOnly))
                f.write(libs.join(QLatin1Char('\n')).toLocal8Bit() + '\n');
        }
        std::printf("%lld %lld\n", qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec, qint64(libs.size()));
        std::fflush(stdout);
        std::_Exit(0);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window w(QStringLiteral("Hallo"));
    w.resize(640, 480);
    w.show();
    return app.exec();
}
