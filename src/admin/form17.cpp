#include "admin/form17.h"

#include "selection/progress.h"
#include "selection/unlock.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "voice/form13.h"
#include "voice/form14.h"

namespace zpb {

namespace {
constexpr double kGridLeft = 4800;
constexpr double kGridTop = 1200;
constexpr double kCell = 540;
} // namespace

Form17::Form17()
{
    setStyleSheet(QStringLiteral("background: white;"));
    setWindowTitle(QStringLiteral("Verwaltung"));
    Check1 = new QCheckBox(QStringLiteral(" erlaubt (Ich bin neu)"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setChecked(true);
    setTwGeometry(Check1, 240, 7200, 3600, 400);
    List1 = new ListBox(this);
    List1->setObjectName(QStringLiteral("List1"));
    setTwGeometry(List1, 240, 1200, 2000, 5600);
    List2 = new ListBox(this);
    List2->setObjectName(QStringLiteral("List2"));
    setTwGeometry(List2, 2400, 1200, 2000, 5600);
    Command0 = new Button(QString::fromUtf8("zurück"), this);
    Command0->setObjectName(QStringLiteral("Command0"));
    setTwGeometry(Command0, 240, 240, 1575, 700);

    for (int e = 0; e < kEpisodes; ++e) {
        auto& shapes = grid(e);
        for (int k = 0; k < kSlots; ++k) {
            if (e > 0 && k >= 15 && k <= 19)
                continue;
            auto* s = new Shape(Shape::Circle, this);
            s->setObjectName(QStringLiteral("Shape%1_%2").arg(e + 1).arg(k));
            s->setFillColor(kRot);
            setTwGeometry(s, kGridLeft + 3000 + e * kCell, kGridTop + k * 360, 300, 300);
            shapes[k] = s;
        }
    }
    for (int k = 0; k < kSlots; ++k) {
        Label1[k] = new QLabel(QString::fromUtf8(slotTable()[k].label), this);
        setTwGeometry(Label1[k], kGridLeft, kGridTop + k * 360, 2900, 300);
    }
    Shape8 = new Shape(Shape::Rectangle, this);
    Shape8->setObjectName(QStringLiteral("Shape8"));
    Shape8->setFilled(false);
    setTwGeometry(Shape8, kGridLeft + 3000 + 7 * kCell + 300, kGridTop, 400, 7560);
    Shape9 = new Shape(Shape::Rectangle, this);
    Shape9->setObjectName(QStringLiteral("Shape9"));
    Shape9->setFillColor(kGruen);
    setTwGeometry(Shape9, twLeft(Shape8), kGridTop + 7560, 400, 0);
    Label14 = new QLabel(QStringLiteral("100%"), this);
    Label14->setObjectName(QStringLiteral("Label14"));
    setTwGeometry(Label14, twLeft(Shape8) - 100, kGridTop - 300, 700, 300);

    connect(List1, &ListBox::Click, this, &Form17::List1_Click);
    connect(List2, &ListBox::Click, this, &Form17::List2_Click);
    connect(Command0, &QPushButton::clicked, this, &Form17::Command0_Click);
    setTwGeometry(this, 0, 0, kGridLeft + 3000 + 7 * kCell + 1400, kGridTop + 8400);
}

std::array<Shape*, 21>& Form17::grid(int episode)
{
    switch (episode) {
    case 0: return Shape1;
    case 1: return Shape2;
    case 2: return Shape3;
    case 3: return Shape4;
    case 4: return Shape5;
    case 5: return Shape6;
    default: return Shape7;
    }
}

void Form17::Logik()
{
    ProgramState& g = G();
    // The recording checks take their episode from Streich; give it back whatever happens.
    struct RestoreStreich {
        int16_t value;
        ~RestoreStreich() { G().Streich = value; }
    } restore{g.Streich};

    UnlockFacts facts;
    facts.episode = g.LogikStreich;
    if (facts.episode >= 0 && facts.episode < kEpisodes) {
        g.Streich = facts.episode;
        g.Tonordner = episodeFolder(facts.episode);
        Form14& classmates = Forms::get<Form14>();
        classmates.Aufnahmeprüfung();
        facts.classmatesRecorded = classmates.List2->ListCount() >= 1;
    }
    Form13& own = Forms::get<Form13>();
    for (int e = 0; e < kEpisodes; ++e) {
        g.Streich = e;
        own.Aufnahmenvorhanden();
        facts.ownRecordings[e] = g.HatAufnahmen != False;
    }
    const int greens = applyUnlockRules(g.Spielstand, facts);

    const ProgressBar bar = progressBar(greens, twTop(Shape8), twHeight(Shape8), twHeight(Label14));
    Shape9->hide();
    setTwHeight(Shape9, bar.fillHeight);
    setTwTop(Shape9, bar.fillTop);
    Shape9->show();
    Label14->setText(bar.label);
    setTwTop(Label14, bar.labelTop);

    Anzeigen();
}

void Form17::Anzeigen()
{
    for (int e = 0; e < kEpisodes; ++e) {
        auto& shapes = grid(e);
        for (int k = 0; k < kSlots; ++k) {
            if (!shapes[k])
                continue;
            const int32_t c = dotColourValue(G().Spielstand[e][k][0]);
            if (c >= 0)
                shapes[k]->setFillColor(c);
        }
    }
}

void Form17::Form_Activate() { Logik(); }

void Form17::List1_Click()
{
    List2->Clear();
    const QString group = List1->Text();
    if (isSafeName(group)) {
        if (auto names = readLines(joinPath(G().Speicherpfad, group + QStringLiteral(".txt"))))
            for (const QString& n : *names)
                List2->AddItem(n);
    }
    G().Klasse = group;
    Forms::get<Form1>().Command1->hide();
    List2->setListIndex(0);
}

void Form17::List2_Click()
{
    G().Spielername = List2->Text();
    QString why;
    if (isSafeName(G().Klasse) && isSafeName(G().Spielername) && !SpielstandLaden(&why))
        MsgBox(why, vbExclamation);
    Logik();
    Anzeigen();
}

void Form17::Command0_Click()
{
    const bool allowed = Check1->isChecked();
    QString why;
    if (!writeLines(joinPath(G().Speicherpfad, QStringLiteral("Anmeldung.dat")), {printNumber(allowed ? 1 : 0)}, &why))
        MsgBox(QStringLiteral("Anmeldung.dat konnte nicht geschrieben werden.\r\n") + why, vbExclamation);
    Form1& login = Forms::get<Form1>();
    login.image1->setVisible(allowed);
    Hide();
    login.List1->setListIndex(0);
}

} // namespace zpb
