/*
 * Restarts this test executable with the system environment overlaid by vars and output forwarded,
 * waits without a time limit, and passes only on a normal exit with code 0.
 */
#include "support/rerun.h"

#include <QCoreApplication>
#include <QProcess>

namespace zpb::test {

bool runAgain(const QStringList& arguments, const QProcessEnvironment& vars)
{
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(vars);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), arguments);
    run.waitForFinished(-1);
    return run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

} // namespace zpb::test
