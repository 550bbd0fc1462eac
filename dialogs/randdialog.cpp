#include "dialogs/randdialog.h"

#include "controls/numedit.h"
#include "messages/messagedialogs.h"
#include "platform/germanlocale.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfenv>
#include <climits>
#include <cmath>

namespace {

const QString DefaultCaption = QStringLiteral("Papierränder");

// Centimetres with one decimal at least, so that 1 cm reads "1,0" beside "0,5".
class TCentimetreEdit : public TFloatEdit {
public:
    using TFloatEdit::TFloatEdit;

protected:
    QString ValueText(long double value) const override
    {
        QString text = TFloatEdit::ValueText(value);
        if (!text.contains(loc::DecimalSeparator) && !text.contains(u'E', Qt::CaseInsensitive))
            text += loc::DecimalSeparator + QStringLiteral("0");
        return text;
    }
};

TFloatEdit *MakeEdit(QWidget *parent, const QString &name)
{
    auto *edit = new TCentimetreEdit(parent);
    edit->setObjectName(name);
    // General format: the value shows as typed (1,5 and 1,234), so what OK returns is what
    // the user sees.
    edit->SetFloatFormat(ffGeneral);
    edit->SetDigits(6);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

}  // namespace

TRandDialog::TRandDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RandDialog"));
    setWindowTitle(DefaultCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    gbRand = new QGroupBox(QStringLiteral("Ränder der Druckseite"), this);
    auto *grid = new QGridLayout(gbRand);
    const struct {
        const char *Name;
        const char *Label;
        TFloatEdit **Edit;
    } rows[] = {
        {"ObenEdit", "Oben:", &ObenEdit},
        {"UntenEdit", "Unten:", &UntenEdit},
        {"LinksEdit", "Links:", &LinksEdit},
        {"RechtsEdit", "Rechts:", &RechtsEdit},
    };
    int row = 0;
    for (const auto &r : rows) {
        *r.Edit = MakeEdit(gbRand, QString::fromLatin1(r.Name));
        auto *label = new QLabel(QString::fromUtf8(r.Label), gbRand);
        label->setBuddy(*r.Edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(*r.Edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("cm"), gbRand), row, 2);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    EinzugEdit = MakeEdit(this, QStringLiteral("EinzugEdit"));
    EinzugLabel = new QLabel(QStringLiteral("Papiereinzug:"), this);
    EinzugLabel->setObjectName(QStringLiteral("EinzugLabel"));
    EinzugLabel->setBuddy(EinzugEdit);
    EinzugEinheit = new QLabel(QStringLiteral("cm"), this);
    EinzugEinheit->setObjectName(QStringLiteral("EinzugEinheit"));
    auto *feed = new QHBoxLayout;
    feed->addWidget(EinzugLabel);
    feed->addWidget(EinzugEdit, 1);
    feed->addWidget(EinzugEinheit);

    auto *left = new QVBoxLayout;
    left->addWidget(gbRand);
    left->addLayout(feed);
    left->addStretch(1);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);

    setTabOrder(ObenEdit, UntenEdit);
    setTabOrder(UntenEdit, LinksEdit);
    setTabOrder(LinksEdit, RechtsEdit);
    setTabOrder(RechtsEdit, EinzugEdit);
    setTabOrder(EinzugEdit, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    FitHeight(false);
}

void TRandDialog::FitHeight(bool showEzg)
{
    EinzugEdit->setVisible(showEzg);
    EinzugLabel->setVisible(showEzg);
    EinzugEinheit->setVisible(showEzg);
    // The design size, or larger where the fonts need more room.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->activate();
    const QSize hint = layout()->totalSizeHint();
    setFixedSize(qMax(DesignWidth, hint.width()),
                 qMax(showEzg ? HeightWithFeed : HeightWithoutFeed, hint.height()));
}

int TRandDialog::CmToHundredths(long double cm)
{
    const long double v = cm * 100;
    if (!std::isfinite(v))
        return 0;
    if (v >= INT_MAX)
        return INT_MAX;
    if (v <= INT_MIN)
        return INT_MIN;
    // nearbyint rounds in the current mode, which is to nearest with ties to even by default;
    // set it here so no earlier change of the mode can leak in.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyint(v);
    std::fesetround(saved);
    return int(r);
}

bool TRandDialog::Execute(const QPoint &APos, const QString &ATitle, bool ShowEzg, TFRect &Rand, double &Einzug)
{
    setWindowTitle(ATitle.isEmpty() ? DefaultCaption : ATitle);
    ObenEdit->SetValue(Rand.Top);
    UntenEdit->SetValue(Rand.Bottom);
    LinksEdit->SetValue(Rand.Left);
    RechtsEdit->SetValue(Rand.Right);
    EinzugEdit->SetValue(Einzug);
    FitHeight(ShowEzg);
    PlaceFormAt(this, APos, false);
    ObenEdit->setFocus(Qt::OtherFocusReason);
    ObenEdit->selectAll();
    if (exec() != QDialog::Accepted)
        return false;
    // Value() reads the text as it stands, also when OK was pressed with Enter inside an edit.
    Rand.Top = double(ObenEdit->Value());
    Rand.Bottom = double(UntenEdit->Value());
    Rand.Left = double(LinksEdit->Value());
    Rand.Right = double(RechtsEdit->Value());
    Einzug = double(EinzugEdit->Value());
    return true;
}

bool TRandDialog::Execute(const QPoint &APos, const QString &ATitle, TFRect &Rand)
{
    double einzug = 0;
    return Execute(APos, ATitle, false, Rand, einzug);
}

bool TRandDialog::Execute(const QPoint &APos, const QString &ATitle, QRect &Rand)
{
    TFRect r{Rand.left() / 100.0, Rand.top() / 100.0, Rand.right() / 100.0, Rand.bottom() / 100.0};
    if (!Execute(APos, ATitle, r))
        return false;
    // Through the edits' long double values, so 1,234 gives 123 and 0,125 gives 12.
    Rand.setCoords(CmToHundredths(LinksEdit->Value()), CmToHundredths(ObenEdit->Value()),
                   CmToHundredths(RechtsEdit->Value()), CmToHundredths(UntenEdit->Value()));
    return true;
}
