#pragma once

// The main window: half a year of month grids, the year's holiday list, the clock and the
// sun and moon panel of the selected day.

#include "app/options.h"
#include "calendar/holidaycalendar.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QSystemTrayIcon;

class TfrmTarnevik : public QWidget {
    Q_OBJECT
public:
    // FormCreate: reads the command line (without the program name) and the "Config" section,
    // creates the calendar for the current year.
    explicit TfrmTarnevik(const QStringList &args, QWidget *parent = nullptr);
    ~TfrmTarnevik() override;

    // Replaces the shipped rules by the user's and shows the window, or only the tray icon.
    void ShowForm();
    // Writes the "Config" section; false when the file could not be written.
    bool WriteSettings(QString *error = nullptr);
    // A second start asked this instance to come to the front.
    void Activate();

    THolidayCalendar &HolidayCalendar() { return *FHolidayCalendar; }
    const QString &IniName() const { return FIniName; }
    TTarnevikOptions Options() const { return FOptions; }
    bool InAuto() const { return FInAuto; }
    bool InSystray() const { return FInSystray; }
    const TFileVersionInfo &VersInfo() const { return FVersInfo; }
    const QString &ProgVersNameText() const { return FProgVersName; }

    static constexpr int DesignWidth = 611;
    static constexpr int DesignHeight = 561;

public slots:
    void btnEndeClick();
    void btnInfoClick();
    void btnSettingsClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool FormClose();
    void AddTrayIcon();
    void RemoveTrayIcon();
    QPushButton *MakeButton(const QString &name, const QString &hint, const QRect &geometry);

    QString FIniName;
    QString FPrgName;
    QString FProgVersName;
    QString FProgVersDate;
    QString FDataPath;
    int FLastHolIndex = -1;
    int FDefHgt = DesignHeight;
    int FAJahr = 0;
    int FAMonat = 1;
    TTarnevikOptions FOptions = 0;
    TFileVersionInfo FVersInfo;
    std::unique_ptr<THolidayCalendar> FHolidayCalendar;
    bool FInAuto = false;
    bool FInSystray = false;
    TDateTime FShowDate = 0;
    QString FMarkHint;
    QSystemTrayIcon *FTrayIcon = nullptr;
    bool FClosing = false;

    QWidget *paMain = nullptr;
    QPushButton *bbSettings = nullptr;
    QPushButton *btnInfo = nullptr;
    QPushButton *btnExit = nullptr;
};
