#include "startup/holepfad.h"

#include "shared/platform/system.h"

namespace zpb {

Holepfad::Holepfad() { Text1 = new QLineEdit(this); }

void Holepfad::Form_Load() { Forms::get<frmPfad>().PfLesen(); }

bool Holepfad::Form_QueryUnload()
{
    Forms::unload(QStringLiteral("frmPfad"));
    return true;
}

frmPfad::frmPfad() { Text1 = new QLineEdit(this); }

void frmPfad::PfLesen()
{
    Text1->setText(HoleSpezialordner(35, 0));
    Forms::get<Holepfad>().Text1->setText(Text1->text());
}

QString frmPfad::HoleSpezialordner(int32_t folderId, int32_t)
{
    constexpr int32_t kCommonAppData = 35;
    if (folderId != kCommonAppData)
        return QString();
    return OhneNull(folders().sharedDataFolder());
}

QString frmPfad::OhneNull(const QString& text)
{
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace zpb
