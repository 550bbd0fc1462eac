#pragma once

// "Termine bearbeiten": creates, renames, changes and deletes the stored rules of a calendar.
// Every change lives in the dialog's own copies until OK.

#include "calendar/holidaycalendar.h"

#include <QDialog>
#include <QVector>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TNumUpDown;
class TRangeEdit;
class TRemindEdit;

// One rule as the dialog holds it while it is open.
class THolidayObject {
public:
    explicit THolidayObject(const THoliday &AData) : FData(AData) {}
    const THoliday &Data() const { return FData; }
    void SetData(const THoliday &value) { FData = value; }
    void SetHolidayName(const QString &value) { FData.Name = value; }
    void SetHolidayType(int value) { FData.HType = value; }

private:
    THoliday FData;
};

class TEditHolidayDialog : public QDialog {
    Q_OBJECT

public:
    explicit TEditHolidayDialog(QWidget *parent = nullptr);

    // Shows the rule named AName (ignoring case; else the first). True on OK: the calendar's
    // stored rules are then the dialog's, in the list's order, followed by the automatic
    // ones, the table is rebuilt, and AName is the rule selected at that moment. False leaves
    // both untouched.
    bool Execute(THolidayCalendar &AHolidayCalendar, QString &AName);

    // The rules as they stand now, in the list's order (for tests and the caller).
    QVector<THoliday> Rules() const;
    int LastIndex() const { return FLastIndex; }

    void accept() override;

public slots:
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnNextClick();
    void btnPreviousClick();

private:
    void CreateControls();
    QLayout *CreateListRows();
    QWidget *CreateTypeGroup();
    QWidget *CreateViewGroup();
    QWidget *CreateDetails();
    void FillDatePage(QWidget *page);
    void FillOffsetPage(QWidget *page);
    void FillMonthPage(QWidget *page);
    void FillWeekPage(QWidget *page);
    QLayout *CreateExtentRow(QWidget *details);
    void SelectItem(int i);
    void StoreValues();
    void ShowRule(const THoliday &h);
    void rgpTypeClick(int kind);
    void cbxHolidaysChange(int i);
    // Inserts a rule under its name in sorted position; returns the position.
    int AddItem(const THoliday &h);
    void RemoveItem(int i);
    void FocusPage();
    void EnableControls();
    // A name for a new or renamed rule; false on Cancel or after refusing an empty name.
    bool AskName(const QString &caption, QString &name);
    // The shown first and last year, 0 for an empty field; false (error and the field to
    // correct set) for a text that is no year or a first year after the last.
    bool ReadYears(int &from, int &to, QString *error, QLineEdit **wrong) const;
    // Refuses the shown years with a message, keeping the focus on the field to correct.
    bool CheckYears();

    QVector<THolidayObject> FItems;    // in the combo box's order
    int FLastIndex = -1;
    bool FFilling = false;

private:
    // Controls; tests find them by these object names.
    QComboBox *cbxHolidays = nullptr;
    QPushButton *btnPrevious = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QGroupBox *rgpType = nullptr;
    QButtonGroup *rgpTypeGroup = nullptr;
    QGroupBox *rgbView = nullptr;
    QButtonGroup *rgbViewGroup = nullptr;
    QStackedWidget *pctType = nullptr;
    QWidget *tshDate = nullptr;
    QWidget *tshOffset = nullptr;
    QWidget *tshMonth = nullptr;
    QWidget *tshWeek = nullptr;
    TRangeEdit *edtDay = nullptr;
    QComboBox *cbMonth1 = nullptr;
    TRangeEdit *reOffs = nullptr;
    TNumUpDown *udOffs = nullptr;
    QRadioButton *rbFirst = nullptr;
    QRadioButton *rbSecond = nullptr;
    QRadioButton *rbNextLast = nullptr;
    QRadioButton *rbLast = nullptr;
    QComboBox *cbMWeekday = nullptr;
    QComboBox *cbMonth2 = nullptr;
    QComboBox *cbWeekday = nullptr;
    TRangeEdit *reWeekDist = nullptr;
    TNumUpDown *udWeekDist = nullptr;
    TRangeEdit *reFirstWeek = nullptr;
    TNumUpDown *udFirstWeek = nullptr;
    TRangeEdit *reMult = nullptr;
    TNumUpDown *udMult = nullptr;
    QLineEdit *edFromYear = nullptr;  // "gilt ab Jahr", empty: always
    QLineEdit *edToYear = nullptr;    // "bis Jahr", empty: always
    TRemindEdit *edRemind = nullptr;  // "Erinnern": choice "cbxRemind", days "reRemind"
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};
