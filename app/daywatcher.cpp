#include "app/daywatcher.h"

#include "platform/datetime.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QSocketNotifier>

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr int PollMs = 60 * 1000;
// Qt timers may fire a little early; the day must have changed when the check comes.
constexpr int MidnightSlackMs = 200;

}  // namespace

TDayWatcher::TDayWatcher(QObject *parent) : QObject(parent), FToday(dt::WholeDays(dt::Today()))
{
    FMidnight.setSingleShot(true);
    FMidnight.setTimerType(Qt::PreciseTimer);
    connect(&FMidnight, &QTimer::timeout, this, &TDayWatcher::Check);
    FPoll.setInterval(PollMs);
    connect(&FPoll, &QTimer::timeout, this, &TDayWatcher::Check);
    FPoll.start();
    ArmMidnight();
    ArmClockSet();

    // Waking from suspend and a new system zone; without a system bus (a container) the
    // minute's look at the clock stays.
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        // QtDBus names the receiving slot by its signature; there is no functor form.
        system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                       SLOT(PrepareForSleep(bool)));
        system.connect(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                       SLOT(TimeDatePropertiesChanged()));
    }
}

TDayWatcher::~TDayWatcher()
{
    if (FClockSetFd >= 0)
        ::close(FClockSetFd);
}

void TDayWatcher::Check()
{
    const int64_t today = dt::WholeDays(dt::Today());
    ArmMidnight();
    if (today == FToday)
        return;
    FToday = today;
    emit DayChanged(today);
}

void TDayWatcher::ArmMidnight()
{
    // The next local midnight as the zone has it, 23 or 25 hours away on the days the clocks
    // change.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    const qint64 ms = std::clamp<qint64>(now.msecsTo(midnight), 0, 25LL * 3600 * 1000) + MidnightSlackMs;
    FMidnight.start(int(ms));
}

void TDayWatcher::ArmClockSet()
{
    // A timer on the wall clock that ends early (ECANCELED) when the clock is set.
    if (FClockSetFd < 0) {
        FClockSetFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (FClockSetFd < 0)
            return;
        FClockSet = new QSocketNotifier(FClockSetFd, QSocketNotifier::Read, this);
        connect(FClockSet, &QSocketNotifier::activated, this, [this] {
            uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t n = ::read(FClockSetFd, &expirations, sizeof expirations);
            ArmClockSet();
            Check();
        });
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    itimerspec far{};
    far.it_value.tv_sec = now.tv_sec + 10 * 366 * 86400;  // not meant to be reached
    if (::timerfd_settime(FClockSetFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) != 0) {
        FClockSet->setEnabled(false);
        ::close(FClockSetFd);
        FClockSetFd = -1;
        FClockSet->deleteLater();
        FClockSet = nullptr;
    }
}

void TDayWatcher::PrepareForSleep(bool sleeping)
{
    if (!sleeping)
        Check();
}

void TDayWatcher::TimeDatePropertiesChanged()
{
    Check();
}
