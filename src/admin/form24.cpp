/*
 * Edits the three minimums of one graded exercise in the requirement profile. The constructor lays
 * out three labelled number boxes, each starting at "0", and a button whose click runs
 * Command1_Click. The caller picks the cell beforehand through ProfilStreich and ProfilUebung.
 * Command1_Click fills a copy of the shared profile with the parsed values and writes it to disk.
 * Only after that write succeeds does it replace the shared profile and hide the dialog.
 */
#include "admin/form24.h"

#include "admin/profile.h"
#include "shared/state.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <cmath>
#include <limits>

namespace zpb {

Form24::Form24()
{
    setEscapeCloses(true);
    setWindowTitle(QStringLiteral("Profil"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setTwGeometry(this, 0, 0, 5040, 2280);
    // Centres the dialog on the primary screen; without one it keeps the origin set just above.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    const char* captions[] = {"Verweilzeit minimal", "Betrachtete Seiten minimal", "Richtige Lösungen minimal"};
    QLineEdit** boxes[] = {&Text1, &Text2, &Text3};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromUtf8(captions[i]), this);
        setTwGeometry(l, 240, 240 + i * 480, 2760, 375);
        auto* t = new QLineEdit(QStringLiteral("0"), this);
        t->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        setTwGeometry(t, 3120, 240 + i * 480, 1560, 375);
        *boxes[i] = t;
    }
    Command1 = new Button(QString::fromUtf8("übernehmen"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    setTwGeometry(Command1, 3120, 1680, 1560, 420);
    connect(Command1, &QPushButton::clicked, this, &Form24::Command1_Click);
}

void Form24::Command1_Click()
{
    // A cell outside the grid's graded range changes nothing and leaves the dialog open.
    if (ProfilStreich < 0 || ProfilStreich >= kEpisodes || ProfilUebung < 0 || ProfilUebung >= kGradedSlots)
        return;
    // Works on a copy, so a refused value or a failed write leaves the shared profile as it was.
    ProfilArray profile = G().Anforderungsprofil;
    const QLineEdit* boxes[] = {Text1, Text2, Text3};
    for (int t = 0; t < kKinds; ++t) {
        const double v = runtimeVal(boxes[t]->text());
        // A number a single cannot hold would be written as one the start-up cannot read.
        if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) {
            MsgBox(QStringLiteral("Der Wert \"%1\" ist zu groß.").arg(boxes[t]->text()), vbExclamation, QStringLiteral("Profil"));
            return;
        }
        profile[ProfilStreich][ProfilUebung][t] = float(v);
    }
    QString why;
    if (!writeProfile(profile, &why)) {
        MsgBox(QStringLiteral("Das Anforderungsprofil konnte nicht gespeichert werden.\r\n") + QDir::toNativeSeparators(profileWritePath())
                   + QStringLiteral("\r\n") + why,
               vbExclamation, QStringLiteral("Profil"));
        return;
    }
    // Set only once the file holds the profile, so memory and disk agree.
    G().Anforderungsprofil = profile;
    Hide();
}

} // namespace zpb
