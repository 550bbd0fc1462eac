#pragma once

// The date calculator "Datumsberechnungen": the span from a start date to an end date, and the
// date a number of years, months, weeks and days after (or before) the start date. Dates stay
// within 1.1.1 ... 31.12.9999, the years the calendar shows.

#include "platform/datetime.h"

#include <QDialog>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TRangeEdit;

enum TSpanKind : uint8_t { skDays, skWeeks, skMonths, skYears };

// The span text from start to end, whole days only: "9d", "1w 2d", "2m 0d", "1y 0m 1d", with
// "- " in front when start lies after end. A month is counted when adding it to the earlier
// date as AddDateOffset does reaches the later one, a year is twelve of them (from 29 February:
// 28 February of a common year).
QString DateSpanText(TDateTime start, TDateTime end, TSpanKind kind);

// Start plus years (as 12 months each) and months, keeping the day of the month where the
// target month has it, else its last day; then plus weeks (as 7 days) and days. False when the
// result, or the month step on the way, leaves 1.1.1 ... 31.12.9999; result is then unchanged.
bool AddDateOffset(TDateTime start, int years, int months, int weeks, int days, TDateTime &result);

// The marker's hint: the start date as dd.mm.yyyy and each non-zero amount signed with its
// letter, e.g. 24.12.2024+1y-2w+3d.
QString DateOffsetHint(TDateTime start, int years, int months, int weeks, int days);

class TDateCalcDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDateCalcDialog(QWidget *parent = nullptr);

    // Opens with ADate as start date and today as end date. On "Anzeigen": ADate = the result
    // date, AHint = its hint text, true. Otherwise false and both stay as they were.
    bool Execute(TDateTime &ADate, QString &AHint);

    // Recalculates the page shown.
    void Recalculate();
    void btnTodayClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int Amount(TRangeEdit *edit) const;
    TDateTime StartDate() const;

    QDateEdit *dtpStart = nullptr;
    QTabWidget *pcCalc = nullptr;
    QDateEdit *dtpEnd = nullptr;
    QPushButton *btnToday = nullptr;
    QLineEdit *edSpan = nullptr;
    QRadioButton *rbSpan[4] = {};  // the items of rgSpan: Tage, Wochen, Monate, Jahre
    TRangeEdit *edYear = nullptr;
    TRangeEdit *edMonth = nullptr;
    TRangeEdit *edWeek = nullptr;
    TRangeEdit *edDay = nullptr;
    QDateEdit *dtpResult = nullptr;
    QLabel *laOutOfRange = nullptr;
    QPushButton *btnShow = nullptr;
    QPushButton *btnClose = nullptr;

    bool FHasResult = false;
    TDateTime FResult = 0;
};
