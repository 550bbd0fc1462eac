#include "dialogs/editholidaydialog.h"

#include "controls/numedit.h"
#include "controls/numupdown.h"
#include "controls/pictures.h"
#include "dialogs/dialoglayout.h"
#include "dialogs/remindedit.h"
#include "dialogs/userqueries.h"
#include "messages/messagedialogs.h"
#include "platform/germanlocale.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const char *const TypeCaptions[] = {"Festes Datum", "Relativ zu Ostern", "Relativ zum 1. Advent",
                                    "Wochentag im Monat", "Wiederkehrende Wochentermine"};
const char *const ViewCaptions[] = {"Feiertag", "Sonstiger Termin", "Privater Termin", "Versteckter Termin"};
// The rule fields count 0 = Monday ... 6 = Sunday.
const char *const WeekdayNames[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Sonnabend", "Sonntag"};

QComboBox *MonthCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (int m = 1; m <= 12; ++m)
        c->addItem(loc::LongMonthName(m));
    return c;
}

QComboBox *WeekdayCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (const char *d : WeekdayNames)
        c->addItem(QString::fromUtf8(d));
    return c;
}

int ClampedValue(TRangeEdit *e)
{
    return int(std::clamp<int64_t>(e->Value(), e->MinValue(), e->MaxValue()));
}

void SetComboIndex(QComboBox *c, int i)
{
    c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0);
}

}  // namespace


TEditHolidayDialog::TEditHolidayDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditHolidayDialog"));
    setWindowTitle(QStringLiteral("Termine bearbeiten"));
    CreateControls();
}

void TEditHolidayDialog::CreateControls()
{
    auto *top = new QVBoxLayout(this);
    top->addLayout(CreateListRows());
    // Kind and group side by side.
    auto *groups = new QHBoxLayout;
    groups->addWidget(CreateTypeGroup(), 1);
    groups->addWidget(CreateViewGroup(), 1);
    top->addLayout(groups);
    top->addWidget(CreateDetails());
    top->addStretch(1);
    top->addWidget(MakeOkCancelBox(this, &OKBtn, QStringLiteral("OKBtn"), &CancelBtn, QStringLiteral("CancelBtn")));

    connect(cbxHolidays, &QComboBox::activated, this, &TEditHolidayDialog::cbxHolidaysChange);
    connect(rgpTypeGroup, &QButtonGroup::idClicked, this, &TEditHolidayDialog::rgpTypeClick);

    // At least the designed client area of 430 x 306 at 96 dpi, more where the fonts need it.
    SetMinimumClientSize(this, 430, 306);
    EnableControls();
}

QLayout *TEditHolidayDialog::CreateListRows()
{
    // The list with its arrows, then the buttons that change it.
    auto *rows = new QVBoxLayout;
    auto *listRow = new QHBoxLayout;
    cbxHolidays = new QComboBox(this);
    cbxHolidays->setObjectName(QStringLiteral("cbxHolidays"));
    cbxHolidays->setMaxVisibleItems(15);
    cbxHolidays->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxHolidays->setMinimumContentsLength(24);
    cbxHolidays->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    listRow->addWidget(cbxHolidays, 1);
    auto *buttonRow = new QHBoxLayout;
    const struct {
        const char *Name;
        const char *Text;  // empty for an arrow
        int Glyph;
        const char *Hint;
        QPushButton **Button;
        void (TEditHolidayDialog::*Handler)();
        QHBoxLayout *Row;
    } buttons[] = {
        {"btnPrevious", "", glQuarterBack, "Vorheriger Eintrag", &btnPrevious, &TEditHolidayDialog::btnPreviousClick, listRow},
        {"btnNext", "", glQuarterForward, "Nächster Eintrag", &btnNext, &TEditHolidayDialog::btnNextClick, listRow},
        {"btnNew", "Neu", -1, "", &btnNew, &TEditHolidayDialog::btnNewClick, buttonRow},
        {"btnEdit", "Umbenennen", -1, "", &btnEdit, &TEditHolidayDialog::btnEditClick, buttonRow},
        {"btnDelete", "Löschen", -1, "", &btnDelete, &TEditHolidayDialog::btnDeleteClick, buttonRow},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.Text), this);
        button->setObjectName(QLatin1String(b.Name));
        if (b.Glyph >= 0)
            button->setIcon(ButtonGlyph(TGlyph(b.Glyph)));
        button->setToolTip(QString::fromUtf8(b.Hint));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.Handler);
        b.Row->addWidget(button);
        *b.Button = button;
    }
    buttonRow->addStretch(1);
    rows->addLayout(listRow);
    rows->addLayout(buttonRow);
    return rows;
}

QWidget *TEditHolidayDialog::CreateTypeGroup()
{
    rgpType = new QGroupBox(QStringLiteral("Typ"), this);
    rgpType->setObjectName(QStringLiteral("rgpType"));
    rgpTypeGroup = new QButtonGroup(this);
    rgpTypeGroup->setObjectName(QStringLiteral("rgpTypeGroup"));
    auto *typeLayout = new QVBoxLayout(rgpType);
    for (int i = 0; i < 5; ++i) {
        auto *rb = new QRadioButton(QString::fromUtf8(TypeCaptions[i]), rgpType);
        rb->setObjectName(QStringLiteral("rgpType%1").arg(i));
        rgpTypeGroup->addButton(rb, i);
        typeLayout->addWidget(rb);
    }
    return rgpType;
}

QWidget *TEditHolidayDialog::CreateViewGroup()
{
    rgbView = new QGroupBox(QStringLiteral("Anzeige als"), this);
    rgbView->setObjectName(QStringLiteral("rgbView"));
    rgbViewGroup = new QButtonGroup(this);
    rgbViewGroup->setObjectName(QStringLiteral("rgbViewGroup"));
    auto *viewLayout = new QVBoxLayout(rgbView);
    for (int i = 0; i < 4; ++i) {
        auto *rb = new QRadioButton(QString::fromUtf8(ViewCaptions[i]), rgbView);
        rb->setObjectName(QStringLiteral("rgbView%1").arg(i));
        rgbViewGroup->addButton(rb, i);
        viewLayout->addWidget(rb);
    }
    viewLayout->addStretch(1);
    return rgbView;
}

QWidget *TEditHolidayDialog::CreateDetails()
{
    // One page per kind, without tabs, and the extent and years below.
    auto *details = new QGroupBox(this);
    auto *detailsLayout = new QVBoxLayout(details);
    pctType = new QStackedWidget(details);
    pctType->setObjectName(QStringLiteral("pctType"));
    const struct {
        const char *Name;
        QWidget **Page;
        void (TEditHolidayDialog::*Fill)(QWidget *page);
    } pages[] = {
        {"tshDate", &tshDate, &TEditHolidayDialog::FillDatePage},
        {"tshOffset", &tshOffset, &TEditHolidayDialog::FillOffsetPage},
        {"tshMonth", &tshMonth, &TEditHolidayDialog::FillMonthPage},
        {"tshWeek", &tshWeek, &TEditHolidayDialog::FillWeekPage},
    };
    for (const auto &p : pages) {
        auto *page = new QWidget(pctType);
        page->setObjectName(QLatin1String(p.Name));
        (this->*p.Fill)(page);
        pctType->addWidget(page);
        *p.Page = page;
    }
    detailsLayout->addWidget(pctType);
    detailsLayout->addLayout(CreateExtentRow(details));
    auto *remindRow = new QHBoxLayout;
    auto *lblRemind = new QLabel(QStringLiteral("Erinnern:"), details);
    edRemind = new TRemindEdit(details, QStringLiteral("cbxRemind"), true);
    lblRemind->setBuddy(edRemind->Choice());
    remindRow->addWidget(lblRemind);
    remindRow->addWidget(edRemind, 1);
    detailsLayout->addLayout(remindRow);
    return details;
}

void TEditHolidayDialog::FillDatePage(QWidget *page)
{
    auto *l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    auto *lbl = new QLabel(QStringLiteral("Tag:"), page);
    QWidget *box = MakeRangeEdit(page, QStringLiteral("edtDay"), 1, 31, 3, &edtDay, nullptr);
    lbl->setBuddy(edtDay);
    cbMonth1 = MonthCombo(page, "cbMonth1");
    auto *lblMonth = new QLabel(QStringLiteral("Monat:"), page);
    lblMonth->setBuddy(cbMonth1);
    l->addWidget(lbl);
    l->addWidget(box);
    l->addSpacing(12);
    l->addWidget(lblMonth);
    l->addWidget(cbMonth1);
    l->addStretch(1);
}

void TEditHolidayDialog::FillOffsetPage(QWidget *page)
{
    auto *l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    auto *lbl = new QLabel(QStringLiteral("Offset:"), page);
    QWidget *box = MakeRangeEdit(page, QStringLiteral("reOffs"), -400, 400, 5, &reOffs, &udOffs);
    lbl->setBuddy(reOffs);
    l->addWidget(lbl);
    l->addWidget(box);
    l->addStretch(1);
}

void TEditHolidayDialog::FillMonthPage(QWidget *page)
{
    auto *l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    auto *which = new QGridLayout;
    const struct {
        const char *Name;
        const char *Text;
        QRadioButton **Button;
        int Row, Column;
    } ordinals[] = {
        {"rbFirst", "Erster", &rbFirst, 0, 0},
        {"rbSecond", "Zweiter", &rbSecond, 1, 0},
        {"rbNextLast", "Vorletzter", &rbNextLast, 0, 1},
        {"rbLast", "Letzter", &rbLast, 1, 1},
    };
    for (const auto &o : ordinals) {
        auto *rb = new QRadioButton(QString::fromUtf8(o.Text), page);
        rb->setObjectName(QLatin1String(o.Name));
        which->addWidget(rb, o.Row, o.Column);
        *o.Button = rb;
    }
    cbMWeekday = WeekdayCombo(page, "cbMWeekday");
    cbMonth2 = MonthCombo(page, "cbMonth2");
    auto *lblIn = new QLabel(QStringLiteral("in"), page);
    l->addLayout(which);
    l->addWidget(cbMWeekday);
    l->addWidget(lblIn);
    l->addWidget(cbMonth2);
    l->addStretch(1);
}

void TEditHolidayDialog::FillWeekPage(QWidget *page)
{
    auto *l = new QGridLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    cbWeekday = WeekdayCombo(page, "cbWeekday");
    auto *lblAm = new QLabel(QStringLiteral("Am:"), page);
    lblAm->setBuddy(cbWeekday);
    auto *lblAlle = new QLabel(QStringLiteral("Alle"), page);
    QWidget *dist = MakeRangeEdit(page, QStringLiteral("reWeekDist"), 1, 52, 3, &reWeekDist, &udWeekDist);
    lblAlle->setBuddy(reWeekDist);
    auto *lblWeeks = new QLabel(QStringLiteral("Woche(n)"), page);
    auto *lblStart = new QLabel(QStringLiteral("Start in Woche"), page);
    QWidget *first = MakeRangeEdit(page, QStringLiteral("reFirstWeek"), 1, 53, 3, &reFirstWeek, &udFirstWeek);
    lblStart->setBuddy(reFirstWeek);
    l->addWidget(lblAm, 0, 0);
    l->addWidget(cbWeekday, 0, 1);
    l->addWidget(lblAlle, 0, 3);
    l->addWidget(dist, 0, 4);
    l->addWidget(lblWeeks, 0, 5);
    l->addWidget(lblStart, 1, 3);
    l->addWidget(first, 1, 4);
    l->setColumnMinimumWidth(2, 12);
    l->setColumnStretch(6, 1);
}

QLayout *TEditHolidayDialog::CreateExtentRow(QWidget *details)
{
    auto *multRow = new QHBoxLayout;
    auto *lblMult = new QLabel(QStringLiteral("Folgetage:"), details);
    QWidget *mult = MakeRangeEdit(details, QStringLiteral("reMult"), -99, 99, 4, &reMult, &udMult);
    lblMult->setBuddy(reMult);
    multRow->addWidget(lblMult);
    multRow->addWidget(mult);
    multRow->addSpacing(16);
    const struct {
        const char *Name;
        const char *Caption;
        QLineEdit **Edit;
    } years[] = {
        {"edFromYear", "gilt ab Jahr:", &edFromYear},
        {"edToYear", "bis Jahr:", &edToYear},
    };
    for (const auto &y : years) {
        auto *label = new QLabel(QString::fromUtf8(y.Caption), details);
        auto *edit = new QLineEdit(details);
        edit->setObjectName(QLatin1String(y.Name));
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edit));
        edit->setPlaceholderText(QStringLiteral("immer"));
        edit->setMaxLength(4);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
        edit->setToolTip(QStringLiteral("Leer: in jedem Jahr"));
        label->setBuddy(edit);
        multRow->addWidget(label);
        multRow->addWidget(edit);
        *y.Edit = edit;
    }
    multRow->addStretch(1);
    return multRow;
}

// ---------------------------------------------------------------- the list

int TEditHolidayDialog::AddItem(const THoliday &h)
{
    // Sorted like the platform's sorted list: German collation, case ignored; a name equal to
    // others goes behind them.
    const auto pos = std::upper_bound(FItems.begin(), FItems.end(), h.Name,
                                      [](const QString &name, const THolidayObject &o) {
                                          return GermanCompare(name, o.Data().Name) < 0;
                                      });
    const int i = int(pos - FItems.begin());
    FItems.insert(i, THolidayObject(h));
    const QScopedValueRollback filling(FFilling, true);
    cbxHolidays->insertItem(i, h.Name);
    return i;
}

void TEditHolidayDialog::RemoveItem(int i)
{
    FItems.removeAt(i);
    const QScopedValueRollback filling(FFilling, true);
    cbxHolidays->removeItem(i);
}

QVector<THoliday> TEditHolidayDialog::Rules() const
{
    QVector<THoliday> rules;
    for (const THolidayObject &o : FItems)
        rules.push_back(o.Data());
    return rules;
}

void TEditHolidayDialog::EnableControls()
{
    const bool any = !FItems.isEmpty() && FLastIndex >= 0;
    for (QWidget *w : {static_cast<QWidget *>(btnEdit), static_cast<QWidget *>(btnDelete),
                       static_cast<QWidget *>(rgpType), static_cast<QWidget *>(rgbView),
                       static_cast<QWidget *>(pctType), static_cast<QWidget *>(reMult),
                       static_cast<QWidget *>(udMult), static_cast<QWidget *>(edFromYear),
                       static_cast<QWidget *>(edToYear), static_cast<QWidget *>(edRemind)})
        w->setEnabled(any);
    btnPrevious->setEnabled(any && FLastIndex > 0);
    btnNext->setEnabled(any && FLastIndex < FItems.size() - 1);
}

// ---------------------------------------------------------------- showing and storing

void TEditHolidayDialog::ShowRule(const THoliday &h)
{
    using namespace holiday_day;
    reMult->SetMinValue(-99);
    reMult->SetMaxValue(99);
    edFromYear->setText(h.FromYear > 0 ? QString::number(h.FromYear) : QString());
    edToYear->setText(h.ToYear > 0 ? QString::number(h.ToYear) : QString());
    edRemind->SetValue(h.Remind);
    QWidget *focus = nullptr;
    switch (h.HType) {
    case htFix:
        pctType->setCurrentWidget(tshDate);
        edtDay->SetValue(FixDay(h.Day));
        SetComboIndex(cbMonth1, FixMonth(h.Day) - 1);
        reMult->SetValue(h.Mult);
        focus = edtDay;
        break;
    case htMonth: {
        pctType->setCurrentWidget(tshMonth);
        SetComboIndex(cbMonth2, FixMonth(h.Day) - 1);
        SetComboIndex(cbMWeekday, Weekday(h.Day));
        const int which = Which(h.Day);
        (which == 1 ? rbLast : which == 2 ? rbSecond : which == 3 ? rbNextLast : rbFirst)->setChecked(true);
        reMult->SetValue(h.Mult);
        break;
    }
    case htWeek:
        pctType->setCurrentWidget(tshWeek);
        SetComboIndex(cbWeekday, Weekday(h.Day));
        reWeekDist->SetValue(Period(h.Day));
        reFirstWeek->SetValue(StartWeek(h.Day));
        reMult->SetMinValue(0);
        reMult->SetMaxValue(5);
        reMult->SetValue(h.Mult);
        break;
    case htEaster:
    case htAdvent:
        pctType->setCurrentWidget(tshOffset);
        reOffs->SetValue(h.Offset);
        reMult->SetValue(h.Mult);
        focus = reOffs;
        break;
    default:
        // A kind this version does not know: nothing to edit but the group.
        pctType->setCurrentWidget(tshDate);
        break;
    }
    if (focus && isActiveWindow())
        focus->setFocus();
}

void TEditHolidayDialog::StoreValues()
{
    if (FItems.isEmpty() || FLastIndex < 0 || FLastIndex >= FItems.size())
        return;
    THoliday h = FItems[FLastIndex].Data();
    // Years that CheckYears would refuse keep the stored ones.
    if (int from = 0, to = 0; ReadYears(from, to, nullptr, nullptr)) {
        h.FromYear = from;
        h.ToYear = to;
    }
    h.Remind = edRemind->Value();
    const int kind = rgpTypeGroup->checkedId();
    if (kind < 0) {
        // An unknown kind keeps its fields; only the group can change.
        h.HView = rgbViewGroup->checkedId() + 1;
        FItems[FLastIndex].SetData(h);
        return;
    }
    h.HType = kind;
    h.HView = rgbViewGroup->checkedId() + 1;
    switch (kind) {
    case htFix:
        h.Day = (cbMonth1->currentIndex() + 1) * 256 + ClampedValue(edtDay);
        break;
    case htMonth:
        h.Day = (cbMonth2->currentIndex() + 1) * 256 + cbMWeekday->currentIndex()
            + (rbLast->isChecked() ? 16 : rbSecond->isChecked() ? 32 : rbNextLast->isChecked() ? 48 : 0);
        break;
    case htWeek:
        h.Day = ClampedValue(reFirstWeek) * 65536 + ClampedValue(reWeekDist) * 256 + cbWeekday->currentIndex();
        break;
    default:
        h.Offset = ClampedValue(reOffs);
        break;
    }
    h.Mult = ClampedValue(reMult);
    FItems[FLastIndex].SetData(h);
}

void TEditHolidayDialog::SelectItem(int i)
{
    StoreValues();
    if (i >= 0 && i < FItems.size()) {
        FLastIndex = i;
        {
            const QScopedValueRollback filling(FFilling, true);
            cbxHolidays->setCurrentIndex(i);
        }
        const THoliday &h = FItems[i].Data();
        QAbstractButton *type = rgpTypeGroup->button(h.HType >= 0 && h.HType < 5 ? h.HType : -2);
        ClearButtonGroup(rgpTypeGroup);
        if (type)
            type->setChecked(true);
        ClearButtonGroup(rgbViewGroup);
        if (QAbstractButton *view = rgbViewGroup->button(h.HView - 1))
            view->setChecked(true);
        ShowRule(h);
    }
    EnableControls();
    if (isVisible())
        FocusPage();
}

void TEditHolidayDialog::FocusPage()
{
    QWidget *page = pctType->currentWidget();
    QWidget *w = page == tshDate ? static_cast<QWidget *>(edtDay)
        : page == tshOffset      ? static_cast<QWidget *>(reOffs)
        : page == tshWeek        ? static_cast<QWidget *>(reWeekDist)
                                 : static_cast<QWidget *>(cbMonth2);
    if (w->isEnabled())
        w->setFocus();
}

bool TEditHolidayDialog::ReadYears(int &from, int &to, QString *error, QLineEdit **wrong) const
{
    const auto read = [&](QLineEdit *edit, int &year) {
        const QString text = edit->text().trimmed();
        bool ok = true;
        year = text.isEmpty() ? 0 : text.toInt(&ok);
        if (ok && (text.isEmpty() || (year >= 1 && year <= 9999)))
            return true;
        if (error)
            *error = QStringLiteral("„%1“ ist kein Jahr von 1 bis 9999; leer lassen heißt: in jedem Jahr.").arg(text);
        if (wrong)
            *wrong = edit;
        return false;
    };
    if (!read(edFromYear, from) || !read(edToYear, to))
        return false;
    if (from > 0 && to > 0 && from > to) {
        if (error)
            *error = QStringLiteral("Das erste Jahr (%1) liegt nach dem letzten (%2). Bitte die Jahre berichtigen.")
                         .arg(from)
                         .arg(to);
        if (wrong)
            *wrong = edFromYear;
        return false;
    }
    return true;
}

bool TEditHolidayDialog::CheckYears()
{
    if (FItems.isEmpty() || FLastIndex < 0)
        return true;
    int from = 0, to = 0;
    QString error;
    QLineEdit *wrong = nullptr;
    if (ReadYears(from, to, &error, &wrong))
        return true;
    ErrorDialog(error);
    if (wrong) {
        wrong->setFocus();
        wrong->selectAll();
    }
    return false;
}

void TEditHolidayDialog::cbxHolidaysChange(int i)
{
    if (FFilling || i == FLastIndex)
        return;
    if (!CheckYears()) {
        const QScopedValueRollback filling(FFilling, true);
        cbxHolidays->setCurrentIndex(FLastIndex);
        return;
    }
    SelectItem(i);
}

void TEditHolidayDialog::rgpTypeClick(int kind)
{
    if (FLastIndex < 0 || FLastIndex >= FItems.size())
        return;
    // The stored rule under the new kind; what was typed since selecting it is dropped.
    FItems[FLastIndex].SetHolidayType(kind);
    ShowRule(FItems[FLastIndex].Data());
    if (isVisible())
        FocusPage();
}

bool TEditHolidayDialog::AskName(const QString &caption, QString &name)
{
    if (!UserQueries().Input(this, caption, QStringLiteral("Name:"), name))
        return false;
    // A rule without a name is dropped when the rules are read again, so it would vanish.
    if (name.trimmed().isEmpty()) {
        ErrorDialog(QStringLiteral("Ein Feiertag oder Termin braucht einen Namen."));
        return false;
    }
    return true;
}

void TEditHolidayDialog::btnNewClick()
{
    QString name;
    if (!CheckYears() || !AskName(QStringLiteral("Neuer Feiertag oder Termin"), name))
        return;
    StoreValues();
    THoliday h;
    h.Name = name;
    h.Active = true;
    h.HView = hvNone;
    h.HType = htFix;
    h.Day = 257;
    h.Mult = 0;
    h.Offset = 0;
    FLastIndex = -1;  // the shown values are stored already
    SelectItem(AddItem(h));
}

void TEditHolidayDialog::btnEditClick()
{
    if (FItems.isEmpty() || FLastIndex < 0)
        return;
    QString name = FItems[FLastIndex].Data().Name;
    if (!CheckYears() || !AskName(QStringLiteral("Feiertag oder Termin umbenennen"), name))
        return;
    StoreValues();
    THoliday h = FItems[FLastIndex].Data();
    h.Name = name;
    RemoveItem(FLastIndex);
    FLastIndex = -1;
    SelectItem(AddItem(h));
}

void TEditHolidayDialog::btnDeleteClick()
{
    if (FItems.isEmpty() || FLastIndex < 0)
        return;
    const int i = FLastIndex;
    if (!ConfirmDialog(QString(), u'"' + FItems[i].Data().Name + QStringLiteral("\"\naus der Liste entfernen?")))
        return;
    RemoveItem(i);
    FLastIndex = -1;  // the shown values go with the rule
    if (!FItems.isEmpty()) {
        SelectItem(std::min(i, int(FItems.size()) - 1));
    } else {
        cbxHolidays->setCurrentIndex(-1);
        ClearButtonGroup(rgpTypeGroup);
        ClearButtonGroup(rgbViewGroup);
        EnableControls();
    }
}

void TEditHolidayDialog::btnNextClick()
{
    if (FLastIndex >= 0 && FLastIndex < FItems.size() - 1 && CheckYears())
        SelectItem(FLastIndex + 1);
}

void TEditHolidayDialog::btnPreviousClick()
{
    if (FLastIndex > 0 && CheckYears())
        SelectItem(FLastIndex - 1);
}

// ---------------------------------------------------------------- Execute

void TEditHolidayDialog::accept()
{
    // Enter reaches OK without leaving the edit: a number out of range is refused here as on
    // leaving, instead of being stored clamped.
    if (FLastIndex >= 0) {
        QWidget *page = pctType->currentWidget();
        for (TRangeEdit *e : {edtDay, reOffs, reWeekDist, reFirstWeek, reMult}) {
            if (e != reMult && !page->isAncestorOf(e))
                continue;
            const int64_t v = e->Value();
            if (v < e->MinValue() || v > e->MaxValue()) {
                numedit::Beep();
                e->setFocus();
                numedit::ShowError(e, EUserRangeError(e->MinValue(), e->MaxValue(), e->NumMode()).Message());
                return;
            }
        }
    }
    if (!CheckYears())
        return;
    StoreValues();
    QDialog::accept();
}

bool TEditHolidayDialog::Execute(THolidayCalendar &AHolidayCalendar, QString &AName)
{
    FLastIndex = -1;
    FItems.clear();
    FFilling = true;
    cbxHolidays->clear();
    FFilling = false;
    ClearButtonGroup(rgpTypeGroup);
    ClearButtonGroup(rgbViewGroup);
    // A subscription's entries are shown, not edited: they stay as they are.
    THolidayList subscribed;
    for (const THoliday &h : AHolidayCalendar.Holidays())
        if (h.Feed.isEmpty())
            AddItem(h);
        else
            subscribed.push_back(h);
    int first = FItems.isEmpty() ? -1 : 0;
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Data().Name.compare(AName, Qt::CaseInsensitive) == 0) {
            first = i;
            break;
        }
    SelectItem(first);
    PrepareToShow(this);
    const bool ok = exec() == QDialog::Accepted;
    if (ok) {
        AName = FLastIndex >= 0 ? FItems[FLastIndex].Data().Name : QString();
        THolidayList list;
        for (const THolidayObject &o : FItems)
            list.push_back(o.Data());
        list += subscribed;
        AHolidayCalendar.AssignHolidayList(list);
    }
    FItems.clear();
    return ok;
}
