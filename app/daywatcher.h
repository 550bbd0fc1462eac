#pragma once

// The one source of "the day changed" for everything in the window that depends on the date:
// the mark of today in the grids, the tray's tooltip, the reminders. It looks at the clock at
// local midnight, when the system clock is set, on waking from suspend, when the system's time
// zone changes, and once a minute besides, for whatever no signal tells.

#include <QObject>
#include <QTimer>

#include <cstdint>

class QSocketNotifier;

class TDayWatcher : public QObject {
    Q_OBJECT
public:
    explicit TDayWatcher(QObject *parent = nullptr);
    ~TDayWatcher() override;

    // Today as last looked at (whole days since 30.12.1899).
    int64_t Today() const { return FToday; }

public slots:
    // Looks at the clock now; DayChanged when the day is another than before.
    void Check();

signals:
    void DayChanged(int64_t today);

private slots:
    void PrepareForSleep(bool sleeping);
    void TimeDatePropertiesChanged();

private:
    void ArmMidnight();
    void ArmClockSet();

    int64_t FToday = 0;
    QTimer FMidnight;
    QTimer FPoll;
    int FClockSetFd = -1;
    QSocketNotifier *FClockSet = nullptr;
};
