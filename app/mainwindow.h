#pragma once

// The main window: half a year of month grids, the year's holiday list, the clock and the
// sun and moon panel of the selected day.

#include "core/inilock.h"
#include "core/settings.h"
#include "calendar/holidaycalendar.h"

#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSystemTrayIcon;
class TClock;
class TFeedFetcher;
struct TFeedOutcome;
struct TSubscription;
class TDateCalcDialog;
class TDayWatcher;
class TNotifier;
class TEditHolidayDialog;
class TTarnevikSettingsDialog;
class THolidayListBox;
class TNumberEdit;
class TNumUpDown;
class TPrintPreviewDialog;
class TPublisher;
class TQorCalendar;
class TTimeZoneDialog;

class TfrmTarnevik : public QWidget {
    Q_OBJECT
public:
    // FormCreate: reads the command line (without the program name) and the "Config" section,
    // creates the calendar for the current year.
    explicit TfrmTarnevik(const QStringList &args, QWidget *parent = nullptr);
    ~TfrmTarnevik() override;

    // Replaces the shipped rules by the user's and shows the window, or only the tray icon.
    void ShowForm();
    // Writes the settings and the rules, the one write of the INI file; false when the file
    // could not be written.
    bool WriteSettings(QString *error = nullptr);
    // The session ends (SIGTERM, logout): closes without asking anything, as nobody can
    // answer. When the file cannot be written, what it would have held goes into the recovery
    // file, which the next start offers. False only when the close was refused all the same.
    bool CloseForLogout();
    // Where the state a logout could not save is kept for the INI file iniName.
    static QString RecoveryFileName(const QString &iniName);
    // A second start asked this instance to come to the front.
    void Activate();
    // Files and addresses from the command line or a second start: an iCalendar file is
    // imported (the group asked). While a modal dialog is open they wait for it to close, as
    // the settings dialog would put its copy of the rules back over them.
    void OpenItems(const QStringList &items);
    // Adds a subscription after asking its name, and loads it at once; nothing is added when
    // the address is refused or the first load fails (the user is told why).
    void Subscribe(const QString &url);
    // Refreshes the subscriptions whose copy is older than their interval.
    void RefreshDueSubscriptions();

    THolidayCalendar &HolidayCalendar() { return *FHolidayCalendar; }
    const QString &IniName() const { return FSettingsFile->FileName(); }
    // The folder where import and export start, with a trailing "/".
    const QString &DataPath() const { return FSettings.Config.DataPath; }
    TTarnevikOptions Options() const { return FSettings.Config.Options; }
    const TSettings &Settings() const { return FSettings; }
    bool InAuto() const { return FInAuto; }
    bool InSystray() const { return FInSystray; }
    const TFileVersionInfo &VersInfo() const { return FVersInfo; }
    const QString &ProgVersNameText() const { return FProgVersName; }
    // The year and the first month (1, 4, 7 or 10) of the shown half year.
    int ShownYear() const { return FYear; }
    int FirstMonth() const { return FFirstMonth; }
    TDateTime ShowDate() const { return FShowDate; }
    TPrintPreviewDialog *PrintPreview() const { return FPrintPreview; }

    // The reminders of today not handed out yet: as notifications, else as the tray icon's
    // message, else in a box; then remembered in the INI file.
    void CheckReminders();
    // The one source of the date: the grids' today, the tray's tooltip and the reminders
    // follow it.
    TDayWatcher *DayWatcher() const { return FDayWatcher; }
    // Brings the window up on a day, as a reminder's notification asks.
    void ShowDay(TDateTime day);

    // Takes the keyboard into the month grids (Strg+M).
    static const QKeySequence GridKey;

    static constexpr int DesignWidth = 611;
    static constexpr int DesignHeight = 561;

public slots:
    void ShowHalfYear(int month, int year);
    void ShowHalfYearOf(TDateTime date);
    void SetGridMarks(TDateTime date);
    void RefreshHolidayList(int year);
    void ScrollListToShownMonth();
    void ShowDayInfo();

    void btnQPlusClick();
    void btnQMinusClick();
    void btnYPlusClick();
    void btnYPMinusClick();
    void btnTodayClick();
    void udJahrClick();
    void edJahrExit();
    void btnTimeClick();
    void btnCalcClick();
    void btnPrintClick();
    void btnExitClick();
    void btnInfoClick();
    void btnSettingsClick();
    void TarnevikItemClick();
    void CloseItemClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    // Accessible names and descriptions (mainwindowaccess.cpp).
    void NameControls();
    void DescribeDay();
    bool FormClose();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void UpdateAutostart();
    void DayChanged(int64_t today);
    void UpdateTrayToolTip();
    // The recovery file a logout left for iniName, offered before the file is read.
    static void OfferRecovery(const QString &iniName);
    void ApplyPanelVisibility();
    void QorCalendarSelectCell(TQorCalendar *grid, int col, int row);
    void QorCalendarMouseMove(TQorCalendar *grid, int x, int y);
    void lbxHolidaysMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);
    bool QorCalendarStepOut(TDateTime date);
    TQorCalendar *GridOf(TDateTime date) const;
    void CreateShortcuts();
    void FitIntoWorkArea();
    // The window at the contents' size, or smaller where the work area is.
    void SetContentSize(const QSize &content);
    void HideHint();
    QPushButton *MakeButton(const QString &name, const QString &hint, const QRect &geometry, int glyph,
                            void (TfrmTarnevik::*handler)());

    // Read once at start, written once at close (and on hiding into the tray).
    std::unique_ptr<TSettingsFile> FSettingsFile;
    // Held for the whole run, so that tarnevik-cli leaves the rules alone while they are here.
    std::unique_ptr<TIniLock> FIniLock;
    QStringList FPendingOpen;  // OpenItems waiting for a modal dialog to close
    QStringList FStartOpen;    // named on this start's command line, opened once shown
    TFeedFetcher *FFeeds = nullptr;
    void FeedFinished(const TSubscription &s, const TFeedOutcome &outcome);
    void RepaintAll();
    TSettings FSettings;
    QString FPrgName;
    QString FProgVersName;
    QString FProgVersDate;
    int FLastHolIndex = -1;
    int FDefHgt = DesignHeight;
    int FYear = 0;
    int FFirstMonth = 1;
    TFileVersionInfo FVersInfo;
    std::unique_ptr<THolidayCalendar> FHolidayCalendar;
    bool FInAuto = false;
    bool FInSystray = false;
    TDateTime FShowDate = 0;
    // What the day panel shows now; a step that changes none of it leaves the panel alone.
    struct TDayInfoShown {
        TDateTime Date = -1;
        TPosInfo Pos;
        qreal Dpr = 0;
        bool operator==(const TDayInfoShown &o) const
        {
            return Date == o.Date && Pos.LocName == o.Pos.LocName && Pos.Latitude == o.Pos.Latitude
                && Pos.Longitude == o.Pos.Longitude && Pos.TimeZone == o.Pos.TimeZone
                && Pos.UseDaylightSaving == o.Pos.UseDaylightSaving && Dpr == o.Dpr;
        }
    } FDayInfoShown;
    QString FMarkHint;
    int FListTag = 0;  // year the holiday list shows; 0 forces a rebuild
    QVector<int> FListRules;  // the rule index of each list entry (-1 for a season)
    QSystemTrayIcon *FTrayIcon = nullptr;
    TDayWatcher *FDayWatcher = nullptr;
    TNotifier *FNotifier = nullptr;
    QPointer<QMessageBox> FReminderBox;  // the fallback box while it is open
    QMenu *PopupMenu = nullptr;
    bool FClosing = false;
    bool FLoggingOut = false;
    bool FInYearExit = false;
    int FWheelDelta = 0;  // the part of a wheel notch not yet acted on
    // Made at the first use and kept for the run.
    TEditHolidayDialog *EditHolidayDialog();
    TTarnevikSettingsDialog *FSettingsDialog = nullptr;
    TPublisher *FPublisher = nullptr;  // publishes to the CalDAV server of the settings
    TEditHolidayDialog *FEditHolidayDialog = nullptr;

    // The window's contents scroll where the work area is smaller than the window (a small
    // screen at a large scale).
    QScrollArea *sbMain = nullptr;
    QWidget *paContent = nullptr;
    QWidget *paMain = nullptr;
    TNumberEdit *edJahr = nullptr;
    TNumUpDown *udJahr = nullptr;
    QLabel *panMonth[6] = {};
    TQorCalendar *QorCalendar[6] = {};
    QPushButton *btnYPMinus = nullptr;
    QPushButton *btnQMinus = nullptr;
    QPushButton *btnToday = nullptr;
    QPushButton *btnQPlus = nullptr;
    QPushButton *btnYPlus = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnCalc = nullptr;
    QPushButton *bbSettings = nullptr;
    QPushButton *btnInfo = nullptr;
    QPushButton *btnExit = nullptr;
    THolidayListBox *lbxHolidays = nullptr;
    QWidget *paClock = nullptr;
    TClock *Clock = nullptr;
    QPushButton *btnTime = nullptr;
    QWidget *paSunMoon = nullptr;
    QGroupBox *gbDay = nullptr;
    QLabel *laSun = nullptr;
    QLineEdit *edSun = nullptr;
    QLabel *laMoon = nullptr;
    QLineEdit *edMoon = nullptr;
    QLabel *imgMoonPhase = nullptr;
    QLabel *laSunSign = nullptr;
    QLabel *imgSunSign = nullptr;
    QLabel *HintWin = nullptr;
    // Where the mouse showed the hint last, for a step that changes the day under it.
    TQorCalendar *FHintGrid = nullptr;
    QPoint FHintAt;
    TDateCalcDialog *FDateCalcDialog = nullptr;

    // Made at its first use and kept, so the map keeps its marked band between openings.
    TTimeZoneDialog *FTimeZoneDialog = nullptr;
    TPrintPreviewDialog *FPrintPreview = nullptr;
};

// Whether the session bus has a StatusNotifierWatcher, through which Qt offers the tray icon
// as a StatusNotifierItem instead of an XEmbed icon.
bool StatusNotifierWatcherPresent();

// Texts a screen reader hears: a holiday list entry with its full date, and the day's sun or
// moon times as a sentence ("Sonne: Aufgang 08:15, Höchststand 12:05, Untergang 15:54").
QString SpokenHolidayEntry(const QString &text, TDateTime day);
QString SpokenDayTimes(const QString &body, const QString &times);
