/*
 * Brings global state to a logged-in child at the selection window: class and player are set, the
 * score loaded, and every entry's first value set to 2 before Form2 refreshes its points and
 * replaces the login window. ContentSession installs silent fake audio before building the data
 * folder and opening forms, and unloads all forms when it ends.
 */
#include "support/session.h"

#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/platform/form.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/form1.h"

namespace zpb::test {

Form2& selectionWithEveryDotGreen(Form1& login)
{
    G().Klasse = QStringLiteral("Klasse 1");
    G().Spielername = QStringLiteral("Jeppo");
    SpielstandLaden();
    for (auto& e : G().Spielstand)
        for (auto& k : e)
            k[0] = 2;
    Form2& f = Forms::get<Form2>();
    f.List1->setListIndex(0);
    f.Punktanzeige();
    login.Hide();
    f.Show();
    return f;
}

ContentSession::ContentSession()
{
    audio.install();
    env.makeDataFolder({QStringLiteral("Klasse 1")}, {QStringLiteral("Jeppo"), QStringLiteral("Mohammed-Wilhelm Grünwald")});
    G().Programmordner = QStringLiteral(ZPB_CONTENT_DIR);
    G().SeitenProStreich = kSeitenProStreich;
    Form1& login = Forms::get<Form1>();
    login.Show();
    selectionWithEveryDotGreen(login);
}

ContentSession::~ContentSession() { Forms::unloadAll(); }

} // namespace zpb::test
