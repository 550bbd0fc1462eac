#include "dialogs/datecalcdialog.h"

#include "controls/numedit.h"
#include "controls/numupdown.h"
#include "dialogs/dialoglayout.h"
#include "messages/messagedialogs.h"
#include "platform/germanlocale.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int64_t FirstDay = dt::DaySerial(dt::MinYear, 1, 1);
const int64_t LastDay = dt::DaySerial(dt::MaxYear, 12, 31);

// Whole months from a to b, a <= b: the most months that AddDateOffset can add to a without
// passing b, and the days from there.
void MonthsAndDays(int64_t a, int64_t b, int64_t &months, int64_t &days)
{
    const dt::TYmd from = dt::DecodeDate(double(a));
    const dt::TYmd to = dt::DecodeDate(double(b));
    const auto plusMonths = [a](int64_t n) {
        TDateTime r = double(a);
        AddDateOffset(double(a), 0, int(n), 0, 0, r);
        return dt::WholeDays(r);
    };
    // The month of b, unless the day there lies after b.
    months = (int64_t(to.Year) - from.Year) * 12 + (to.Month - from.Month);
    if (plusMonths(months) > b)
        --months;
    days = b - plusMonths(months);
}

QDate ToQDate(TDateTime value)
{
    const dt::TYmd ymd = dt::DecodeDate(value);
    return QDate(ymd.Year, ymd.Month, ymd.Day);
}

TDateTime FromQDate(const QDate &date)
{
    return double(dt::DaySerial(date.year(), date.month(), date.day()));
}

// A whole date typed into a picker (01.03.2027, 1.3.2027 or 01032027) reads as that date:
// the picker's own section editing loses the typed day. A date that cannot be is refused
// with a message and the picker keeps the date it had.
class TTypedDateFilter : public QObject {
public:
    explicit TTypedDateFilter(QDateEdit *picker) : QObject(picker), FPicker(picker) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            FTyped.clear();
            break;
        case QEvent::FocusOut: {
            if (FTyped.isEmpty())
                break;
            // Leaving the field for another one refuses the half date; closing the dialog
            // only drops it.
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason
                || why == Qt::ShortcutFocusReason) {
                Refuse();
            } else {
                FTyped.clear();
                FPicker->setDate(FBefore);
            }
            break;
        }
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString t = key->text();
            if (t.size() == 1 && (t[0].isDigit() || t[0] == u'.')) {
                if (FTyped.isEmpty())
                    FBefore = FPicker->date();
                FTyped += t;
                return Typed();
            }
            if (FTyped.isEmpty())
                break;
            if (key->key() == Qt::Key_Backspace) {
                FTyped.chop(1);
            } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab
                       || key->key() == Qt::Key_Backtab) {
                Refuse();
                return key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
            } else if (key->modifiers() == Qt::NoModifier || key->key() == Qt::Key_Escape) {
                FTyped.clear();
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // True when the key is taken here.
    bool Typed()
    {
        static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
        static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
        static const QRegularExpression partial(QStringLiteral("^(\\d{0,2}(\\.\\d{0,2}(\\.\\d{0,4})?)?|\\d{0,8})$"));
        QRegularExpressionMatch m = dotted.match(FTyped);
        if (!m.hasMatch())
            m = digits.match(FTyped);
        if (m.hasMatch()) {
            const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
            if (!date.isValid() || date < FPicker->minimumDate() || date > FPicker->maximumDate()) {
                Refuse();
                return true;
            }
            FTyped.clear();
            FPicker->setDate(date);
            return true;
        }
        if (!partial.match(FTyped).hasMatch()) {
            Refuse();
            return true;
        }
        return false;
    }
    void Refuse()
    {
        const QString typed = FTyped;
        FTyped.clear();
        FPicker->setDate(FBefore);
        ErrorDialog(QStringLiteral("„%1“ ist kein gültiges Datum. Bitte als TT.MM.JJJJ eingeben, "
                                   "zwischen 01.01.0001 und 31.12.9999.").arg(typed));
    }

    QDateEdit *FPicker;
    QString FTyped;
    QDate FBefore;
};

QDateEdit *MakeDatePicker(QWidget *parent, const QString &name)
{
    auto *picker = new QDateEdit(parent);
    picker->installEventFilter(new TTypedDateFilter(picker));
    picker->setObjectName(name);
    picker->setLocale(QLocale(QLocale::German, QLocale::Germany));
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setDateRange(QDate(dt::MinYear, 1, 1), QDate(dt::MaxYear, 12, 31));
    picker->setCalendarPopup(true);
    // Never narrower than its longest date.
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return picker;
}

}  // namespace

QString DateSpanText(TDateTime start, TDateTime end, TSpanKind kind)
{
    const int64_t s = dt::WholeDays(start);
    const int64_t e = dt::WholeDays(end);
    const int64_t a = std::min(s, e);
    const int64_t b = std::max(s, e);
    QString text;
    switch (kind) {
    case skDays:
        text = QStringLiteral("%1d").arg(b - a);
        break;
    case skWeeks:
        text = QStringLiteral("%1w %2d").arg((b - a) / 7).arg((b - a) % 7);
        break;
    case skMonths: {
        int64_t months = 0, days = 0;
        MonthsAndDays(a, b, months, days);
        text = QStringLiteral("%1m %2d").arg(months).arg(days);
        break;
    }
    case skYears: {
        // Twelve of the months above make a year, so both kinds always agree.
        int64_t months = 0, days = 0;
        MonthsAndDays(a, b, months, days);
        text = QStringLiteral("%1y %2m %3d").arg(months / 12).arg(months % 12).arg(days);
        break;
    }
    }
    return s > e ? QStringLiteral("- ") + text : text;
}

bool AddDateOffset(TDateTime start, int years, int months, int weeks, int days, TDateTime &result)
{
    const dt::TYmd ymd = dt::DecodeDate(start);
    // Months since 1 January of year 0, so that the division below never meets a negative.
    const int64_t index = int64_t(ymd.Year) * 12 + (ymd.Month - 1) + int64_t(years) * 12 + months;
    if (index < int64_t(dt::MinYear) * 12 || index > int64_t(dt::MaxYear) * 12 + 11)
        return false;
    const int year = int(index / 12);
    const int month = int(index % 12) + 1;
    const int day = std::min(ymd.Day, dt::DaysInMonth(year, month));
    const int64_t serial = dt::DaySerial(year, month, day) + int64_t(weeks) * 7 + days;
    if (serial < FirstDay || serial > LastDay)
        return false;
    result = double(serial);
    return true;
}

QString DateOffsetHint(TDateTime start, int years, int months, int weeks, int days)
{
    QString hint = loc::FormatShortDate(start);
    const struct {
        int Amount;
        QChar Letter;
    } parts[] = {{years, u'y'}, {months, u'm'}, {weeks, u'w'}, {days, u'd'}};
    for (const auto &p : parts) {
        if (p.Amount > 0)
            hint += u'+';
        if (p.Amount != 0)
            hint += QString::number(p.Amount) + p.Letter;
    }
    return hint;
}

TDateCalcDialog::TDateCalcDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DateCalcDialog"));
    setWindowTitle(QStringLiteral("Datumsberechnungen"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *laStart = new QLabel(QStringLiteral("Aus&gangsdatum:"), this);
    dtpStart = MakeDatePicker(this, QStringLiteral("dtpStart"));
    laStart->setBuddy(dtpStart);

    pcCalc = new QTabWidget(this);
    pcCalc->setObjectName(QStringLiteral("pcCalc"));

    // The page "Dauer".
    auto *tsSpan = new QWidget;
    tsSpan->setObjectName(QStringLiteral("tsSpan"));
    auto *laEnd = new QLabel(QStringLiteral("&Enddatum:"), tsSpan);
    dtpEnd = MakeDatePicker(tsSpan, QStringLiteral("dtpEnd"));
    laEnd->setBuddy(dtpEnd);
    btnToday = new QPushButton(QStringLiteral("&heute"), tsSpan);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnToday->setAutoDefault(false);
    auto *laSpan = new QLabel(QStringLiteral("Dauer:"), tsSpan);
    edSpan = new QLineEdit(tsSpan);
    edSpan->setObjectName(QStringLiteral("edSpan"));
    edSpan->setReadOnly(true);
    auto *rgSpan = new QGroupBox(tsSpan);
    rgSpan->setObjectName(QStringLiteral("rgSpan"));
    auto *spanGroup = new QButtonGroup(this);
    auto *spanGrid = new QGridLayout(rgSpan);
    const char *spanItems[] = {"Tage", "Wochen", "Monate", "Jahre"};
    for (int i = 0; i < 4; ++i) {
        rbSpan[i] = new QRadioButton(QString::fromUtf8(spanItems[i]), rgSpan);
        rbSpan[i]->setObjectName(QStringLiteral("rbSpan%1").arg(i));
        spanGroup->addButton(rbSpan[i], i);
        // Two columns, filled column by column.
        spanGrid->addWidget(rbSpan[i], i % 2, i / 2);
    }
    rbSpan[0]->setChecked(true);
    auto *spanLayout = new QGridLayout(tsSpan);
    spanLayout->addWidget(laEnd, 0, 0);
    spanLayout->addWidget(dtpEnd, 0, 1);
    spanLayout->addWidget(btnToday, 0, 2);
    spanLayout->addWidget(laSpan, 1, 0);
    spanLayout->addWidget(edSpan, 1, 1, 1, 2);
    spanLayout->addWidget(rgSpan, 2, 0, 1, 3);
    spanLayout->setRowStretch(3, 1);
    spanLayout->setColumnStretch(1, 1);
    pcCalc->addTab(tsSpan, QStringLiteral("&Dauer"));

    // The page "Datum".
    auto *tsDate = new QWidget;
    tsDate->setObjectName(QStringLiteral("tsDate"));
    auto *dateLayout = new QGridLayout(tsDate);
    const auto amountRow = [&](int row, const QString &caption, const QString &name, int limit) {
        auto *label = new QLabel(caption, tsDate);
        auto *edit = new TRangeEdit(tsDate);
        edit->setObjectName(name);
        edit->SetPrefix(false);
        edit->SetMinValue(-limit);
        edit->SetMaxValue(limit);
        edit->SetValue(0);
        edit->setAlignment(Qt::AlignRight);
        edit->setMaxLength(7);
        label->setBuddy(edit);
        auto *ud = new TNumUpDown(tsDate);
        ud->setObjectName(name + QStringLiteral("UpDown"));
        ud->SetAssociate(edit);
        auto *cell = new QHBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(edit);
        cell->addSpacing(ud->sizeHint().width());  // the buttons sit beside the edit
        dateLayout->addWidget(label, row, 0);
        dateLayout->addLayout(cell, row, 1);
        connect(edit, &QLineEdit::textChanged, this, &TDateCalcDialog::Recalculate);
        connect(ud, &TNumUpDown::UpClick, this, &TDateCalcDialog::Recalculate);
        connect(ud, &TNumUpDown::DownClick, this, &TDateCalcDialog::Recalculate);
        return edit;
    };
    edYear = amountRow(0, QStringLiteral("&Jahre:"), QStringLiteral("edYear"), 1000);
    edMonth = amountRow(1, QStringLiteral("&Monate:"), QStringLiteral("edMonth"), 1000);
    edWeek = amountRow(2, QStringLiteral("&Wochen:"), QStringLiteral("edWeek"), 10000);
    edDay = amountRow(3, QStringLiteral("&Tage:"), QStringLiteral("edDay"), 10000);
    auto *laResult = new QLabel(QStringLiteral("Ergebnis:"), tsDate);
    dtpResult = MakeDatePicker(tsDate, QStringLiteral("dtpResult"));
    dtpResult->setReadOnly(true);
    dtpResult->setCalendarPopup(false);
    dtpResult->setButtonSymbols(QAbstractSpinBox::NoButtons);
    dtpResult->setFocusPolicy(Qt::NoFocus);
    laOutOfRange = new QLabel(QStringLiteral("liegt nicht zwischen 1.1.1 und 31.12.9999"), tsDate);
    laOutOfRange->setObjectName(QStringLiteral("laOutOfRange"));
    laOutOfRange->setWordWrap(true);
    laOutOfRange->hide();
    dateLayout->addWidget(laResult, 4, 0);
    dateLayout->addWidget(dtpResult, 4, 1);
    // In the result's place when there is none.
    dateLayout->addWidget(laOutOfRange, 4, 1, 1, 2);
    dateLayout->setColumnStretch(2, 1);
    dateLayout->setRowStretch(5, 1);
    pcCalc->addTab(tsDate, QStringLiteral("Dat&um"));
    pcCalc->setCurrentIndex(0);

    auto *buttons = new QDialogButtonBox(this);
    btnShow = buttons->addButton(QStringLiteral("&Anzeigen"), QDialogButtonBox::AcceptRole);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    btnShow->setDefault(true);
    btnClose = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *top = new QHBoxLayout;
    top->addWidget(laStart);
    top->addWidget(dtpStart);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pcCalc, 1);
    layout->addWidget(buttons);
    // Never smaller than the contents need.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    connect(dtpStart, &QDateEdit::dateChanged, this, &TDateCalcDialog::Recalculate);
    connect(dtpEnd, &QDateEdit::dateChanged, this, &TDateCalcDialog::Recalculate);
    connect(spanGroup, &QButtonGroup::idClicked, this, &TDateCalcDialog::Recalculate);
    connect(pcCalc, &QTabWidget::currentChanged, this, &TDateCalcDialog::Recalculate);
    connect(btnToday, &QPushButton::clicked, this, &TDateCalcDialog::btnTodayClick);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Only a date in the calendar's years can be shown.
        if (pcCalc->currentIndex() == 1 && FHasResult)
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Recalculate();
}

int TDateCalcDialog::Amount(TRangeEdit *edit) const
{
    // What the up-down buttons stand at: the text as far as it reads, within the range.
    bool ok = false;
    const qlonglong v = edit->text().trimmed().toLongLong(&ok);
    return ok ? int(std::clamp<qlonglong>(v, edit->MinValue(), edit->MaxValue())) : 0;
}

TDateTime TDateCalcDialog::StartDate() const
{
    return FromQDate(dtpStart->date());
}

void TDateCalcDialog::Recalculate()
{
    if (pcCalc->currentIndex() == 1) {
        FHasResult = AddDateOffset(StartDate(), Amount(edYear), Amount(edMonth), Amount(edWeek), Amount(edDay), FResult);
        if (FHasResult)
            dtpResult->setDate(ToQDate(FResult));
        dtpResult->setVisible(FHasResult);
        laOutOfRange->setVisible(!FHasResult);
        btnShow->setVisible(true);
        btnShow->setEnabled(FHasResult);
        btnShow->setDefault(true);
    } else {
        FHasResult = false;
        static constexpr TSpanKind kinds[] = {skDays, skWeeks, skMonths, skYears};
        int kind = 0;
        for (int i = 0; i < 4; ++i)
            if (rbSpan[i]->isChecked())
                kind = i;
        edSpan->setText(DateSpanText(StartDate(), FromQDate(dtpEnd->date()), kinds[kind]));
        btnShow->setVisible(false);
    }
}

void TDateCalcDialog::btnTodayClick()
{
    dtpEnd->setDate(ToQDate(dt::Today()));
    Recalculate();
}

void TDateCalcDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Recalculate();
}

bool TDateCalcDialog::Execute(TDateTime &ADate, QString &AHint)
{
    const TDateTime start = std::clamp<TDateTime>(dt::DateOf(ADate), double(FirstDay), double(LastDay));
    dtpStart->setDate(ToQDate(start));
    dtpEnd->setDate(ToQDate(dt::Today()));
    Recalculate();
    // At least the designed client area, and wide enough for the whole title.
    resize(sizeHint().expandedTo(QSize(std::max(266, TitleBarWidth(this)), 211)));
    // Centred on the screen the calendar is on.
    CentreOnParentScreen(this);
    if (exec() != QDialog::Accepted || !FHasResult)
        return false;
    ADate = FResult;
    AHint = DateOffsetHint(StartDate(), Amount(edYear), Amount(edMonth), Amount(edWeek), Amount(edDay));
    return true;
}
