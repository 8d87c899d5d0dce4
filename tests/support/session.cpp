#include "support/session.h"

#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/state.h"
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

} // namespace zpb::test
