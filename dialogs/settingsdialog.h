#pragma once

// "Kalender-Einstellungen": switches rules on and off, edits, imports, exports and deletes
// them by group, sets the place, time zone and the program options. Works on a copy of the
// calendar; only OK hands anything back.

#include "core/settings.h"
#include "calendar/holidaycalendar.h"

#include <QDialog>
#include <functional>
#include <memory>

class QButtonGroup;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeView;
class TDegreeEdit;
class TEditHolidayDialog;
class TRemindEdit;
class TRuleListModel;
class TPublishPage;
class TPublisher;

// Whether (lat, lon) is still the place of posInfo: within 0.05° north-south and the same
// ground distance east-west (0.05° / cos latitude).
bool SamePosition(const TPosInfo &posInfo, double lat, double lon);

// "Mitteleurop. Zeit (MEZ) (+1)", "Westeurop. Zeit (WEZ) (±0)"; zones without a name in the
// table (outside -11 ... 12) are named "UTC+13".
QString TimeZoneText(int offset);

// The "Datum" text of rule `index` of the calendar: its date (or range) and, for a weekly
// rule, the week distance.
QString HolidayDateText(const THolidayCalendar &calendar, int index);
// The same for a rule whose first date is d (0: none, then the text is empty).
QString HolidayDateText(const THoliday &h, TDateTime d);

class TTarnevikSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit TTarnevikSettingsDialog(QWidget *parent = nullptr);
    ~TTarnevikSettingsDialog() override;

    // True on OK: ASettings holds the new place, options and the folder of the last import or
    // export, AHolidayCalendar the edited rules with place and options applied. False changes
    // nothing.
    bool Execute(TSettings &ASettings, THolidayCalendar &AHolidayCalendar);

    // The holiday editor the dialog runs; the main window shares it.
    void SetEditHolidayDialog(TEditHolidayDialog *dialog) { FEditHolidayDialog = dialog; }
    // The window's publisher, for the page "Veröffentlichen".
    void SetPublisher(TPublisher *publisher);

    // Larger files are refused by the import: a rule file of 1 MB holds some 20,000 rules,
    // far more than any calendar, and far more would make every repaint crawl.
    static constexpr qint64 MaxImportSize = 1024 * 1024;

    // The working copy while the dialog is open (for tests); null otherwise.
    THolidayCalendar *WorkingCopy() const { return FHolidayCalendar.get(); }
    THolidayView SelView() const { return FSelView; }
    // The texts that depend on the selected group.
    QString GroupText() const;
    QString DeleteQuestion() const;
    QString ExportTitle() const;

    void accept() override;

public slots:
    void btnEditClick();
    void btnImportClick();
    void btnExportClick();
    void btnDeleteClick();
    // Asks, and removes the subscription of the selected line from the working settings.
    void acRemoveSubscriptionClick();
    void bbCheckGroupClick();
    void bbUncheckGroupClick();
    void bbSelectPosClick();
    void SelectGroup(THolidayView view);
    void PosChange();
    void cxFederalStateChange(int index);

private:
    void CreateControls();
    QWidget *CreateHolidayPage();
    QWidget *CreateRuleListGroup(QWidget *page);
    QWidget *CreateGroupsGroup(QWidget *page);
    QWidget *CreateSettingsPage();
    QWidget *CreatePlaceGroup(QWidget *page);
    void FillHolidayList();
    void FitListColumns();
    void SetGroupChecks(bool on);
    void ShowPlaceName(const QString &name, bool known);
    void ShowTimeZone(int zone);
    // Selects the place's IANA zone (empty: none, the hours and the summer-time check as they
    // are); with a zone, both follow it and are not edited by hand.
    void ShowZoneId(const QByteArray &zone);
    void cxZoneIdChange();
    // The state whose holidays the list's check marks are exactly, keeping the shown one
    // while it still fits.
    void UpdateFederalState();
    THolidayList CheckedRules() const;
    // Takes the list's marks into the working copy and the subscriptions.
    void KeepListChecks();
    // The index in FSubscriptions of the selected line; -1 when it is no subscription.
    int SelectedSubscription() const;
    // The current line of the list while it is selected; -1 otherwise.
    int SelectedRow() const;

    std::unique_ptr<THolidayCalendar> FHolidayCalendar;
    QString FPath;
    TPosInfo FPosInfo;
    QString FLatText, FLonText;  // the edits' texts for FPosInfo's coordinates
    THolidayView FSelView = hvPrivate;
    // The groups' reminders as edited; taken into the settings on OK.
    std::array<int32_t, hvMoon + 1> FGroupRemind = TReminderSettings{}.Group;
    TSubscriptions FSubscriptions;  // of the settings handed in; on/off in the list
    TEditHolidayDialog *FEditHolidayDialog = nullptr;
    std::unique_ptr<TEditHolidayDialog> FOwnEditDialog;
    bool FFilling = false;
    int FMinNameWidth = 150;
    int FMinDateWidth = 115;

private:
    // Controls; tests find them by these object names.
    QTabWidget *pcPages = nullptr;
    TPublishPage *tsPublish = nullptr;
    QTreeView *lvHolidays = nullptr;
    TRuleListModel *FRuleModel = nullptr;
    QLabel *laNote = nullptr;
    QPushButton *btnEdit = nullptr;
    QComboBox *cxFederalState = nullptr;
    QPushButton *btnImport = nullptr;
    QRadioButton *rbHol = nullptr;
    QRadioButton *rbOther = nullptr;
    QRadioButton *rbPriv = nullptr;
    QRadioButton *rbHidden = nullptr;
    QButtonGroup *rbGroups = nullptr;
    TRemindEdit *edGroupRemind = nullptr;  // choice "cbxGroupRemind", days "reGroupRemind"
    QPushButton *bbCheckGroup = nullptr;
    QPushButton *bbUncheckGroup = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnDelete = nullptr;
    QAction *acRemoveSubscription = nullptr;
    QCheckBox *cbSeasons = nullptr;
    QCheckBox *cbMoonPhases = nullptr;
    QCheckBox *cbSunMoon = nullptr;
    TDegreeEdit *edLatitude = nullptr;
    TDegreeEdit *edLongitude = nullptr;
    QLabel *laLocName = nullptr;
    QPushButton *bbSelectPos = nullptr;
    QComboBox *cxTimeZone = nullptr;
    QCheckBox *cbDaylightSaving = nullptr;
    QComboBox *cxZoneId = nullptr;  // the zone of the time zone database, first "keine"
    QCheckBox *cbxAutostart = nullptr;
    QCheckBox *cbxSystray = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};
