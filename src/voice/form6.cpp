#include "voice/form6.h"

#include "shared/state.h"
#include "shared/textfile.h"
#include "voice/recordings.h"

#include <QFile>

namespace zpb {

Form6::Form6() : PlaceholderForm(10, true)
{
    Command2 = new Button(QString(), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAccessibleName(QString::fromUtf8("Aufnahme anhören"));
    Command2->setEnabled(false);
    Command2->hide();
    Command5 = new Button(QString(), this);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->setAccessibleName(QString::fromUtf8("Lautstärke"));
    Command5->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(400);
    connect(Timer1, &QTimer::timeout, this, &Form6::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
}

void Form6::Form_Load()
{
    // Enabled in the design: ticks from the preloading to the end of the run.
    Timer1->start();
}

void Form6::Timer1_Timer()
{
    ProgramState& g = G();
    g.Tondatei = recordingPath(g.Speicherpfad, g.Tonordner, g.Klasse, g.Spielername, g.Bildnummer);
    bool opens = false;
    if (isSafeName(g.Klasse) && isSafeName(g.Spielername)) {
        QFile f(resolvePath(g.Tondatei));
        opens = f.open(QIODevice::ReadOnly);
    }
    if (opens) {
        Command2->setEnabled(true);
        Command5->setEnabled(true);
    } else {
        Command2->setEnabled(false);
    }
}

} // namespace zpb
