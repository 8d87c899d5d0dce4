#include "selection/placeholder.h"

#include "selection/form2.h"
#include "shared/tables.h"

namespace zpb {

PlaceholderForm::PlaceholderForm(int slot, bool grades) : m_slot(slot), m_grades(grades)
{
    setStyleSheet(QStringLiteral("background: white;"));
    Image3 = new PictureBox(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image1 = new PictureBox(this, QStringLiteral("Bild"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Hinweis = new QLabel(this);
    Hinweis->setObjectName(QStringLiteral("Hinweis"));
    Hinweis->setFont(childFont(18));
    Hinweis->setAlignment(Qt::AlignCenter);
    Hinweis->setWordWrap(true);
    // The slot indexes slotTable() unchecked, so it must be a valid index there.
    Hinweis->setText(QString::fromUtf8(slotTable()[slot].label) + QStringLiteral("\n\n")
                     + QString::fromUtf8("Diese Seite ist noch in Arbeit."));
    Command3 = new Button(QString(), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setAccessibleName(QString::fromUtf8("weiter"));
    setTwGeometry(Command3, 0, 0, 495, 495);
    Command6 = new Button(QString::fromUtf8("zurück"), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command6->setFont(childFont(18));
    setTwGeometry(Command6, 200, 200, 1575, 1095);
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    makeFullScreen();
}

void PlaceholderForm::Form_Activate()
{
    setTwGeometry(Command6, 200, 200, twWidth(Command6), twHeight(Command6));
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    // Centres Command3 a tenth of the width and height in from the bottom-right corner: W = 15360
    // puts its centre at 13824.
    setTwLeft(Command3, W - W / 10 - twWidth(Command3) / 2);
    setTwTop(Command3, H - H / 10 - twHeight(Command3) / 2);
    Zentrieren();
    Command6->setFocus();
}

void PlaceholderForm::Zentrieren()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    // Kept at the bottom so the background stays behind the picture and the note.
    Image3->lower();
    setTwGeometry(Image1, W / 4, H / 10, W / 2, H / 2);
    // The note starts at 62% of the height, just below the picture, which ends at 60%.
    setTwGeometry(Hinweis, W / 4, H * 0.62, W / 2, H / 6);
}

void PlaceholderForm::Command6_Click()
{
    if (m_grades)
        Forms::get<Form2>().Memosichern();
    Hide();
}

} // namespace zpb
