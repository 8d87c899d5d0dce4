#include "extras/form18.h"

namespace zpb {

namespace {
RichTextBox* textBox(QWidget* parent, const char* name)
{
    auto* box = new RichTextBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setFont(childFont(14));
    return box;
}
} // namespace

Form18::Form18() : PlaceholderForm(15, false)
{
    RichTextBox1 = textBox(this, "RichTextBox1");
    RichTextBox2 = textBox(this, "RichTextBox2");
    Image1->hide();
    Command3->hide();
    Hinweis->hide();
}

void Form18::Zentrieren()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    setTwGeometry(RichTextBox1, W / 20, H / 6, W * 0.55, H * 0.75);
    setTwGeometry(RichTextBox2, W * 0.63, H / 6, W * 0.32, H * 0.75);
}

} // namespace zpb
