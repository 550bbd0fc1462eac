#include "core/reminders.h"

#include "calendar/holidaycalendar.h"
#include "calendar/rulefile.h"
#include "core/inikeys.h"
#include "platform/germanlocale.h"
#include "platform/inifile.h"

#include <QDate>
#include <QSet>
#include <optional>

namespace {

QString GroupKey(int view)
{
    switch (view) {
    case hvHoliday:
        return inikey::RemindHoliday;
    case hvOther:
        return inikey::RemindOther;
    case hvPrivate:
        return inikey::RemindPrivate;
    default:
        return inikey::RemindHidden;
    }
}

// The calendar that holds a day: the given one where its years do, else one copy of it that
// follows the days asked for.
class TDayCalendar {
public:
    explicit TDayCalendar(const THolidayCalendar &calendar) : FCalendar(&calendar), FGiven(calendar) {}

    const THolidayCalendar &For(int64_t day)
    {
        const int y = dt::YearOf(double(day));
        if (y != FCalendar->Year() && y != FCalendar->Year() + 1) {
            if (!FCopy)
                FCopy.emplace(FGiven);
            FCopy->ChangeYear(y);
            FCalendar = &*FCopy;
        }
        return *FCalendar;
    }

private:
    const THolidayCalendar *FCalendar;
    const THolidayCalendar &FGiven;
    std::optional<THolidayCalendar> FCopy;
};

}  // namespace

TReminderSettings ReadReminderSettings(const TIniFile &ini)
{
    TReminderSettings s;
    for (const int view : ReminderGroups)
        s.Group[view] = ReadRemind(ini, inikey::Reminders, GroupKey(view), s.Group[view]);
    const QDate shown = QDate::fromString(ini.ReadString(inikey::Reminders, inikey::RemindShown, QString()), Qt::ISODate);
    if (shown.isValid() && shown.year() >= dt::MinYear && shown.year() <= dt::MaxYear)
        s.Shown = dt::DaySerial(shown.year(), shown.month(), shown.day());
    return s;
}

void WriteReminderSettings(TIniFile &ini, const TReminderSettings &settings)
{
    for (const int view : ReminderGroups)
        ini.WriteInteger(inikey::Reminders, GroupKey(view), settings.Group[view]);
    if (settings.Shown > 0) {
        const dt::TYmd d = dt::DecodeDate(double(settings.Shown));
        ini.WriteString(inikey::Reminders, inikey::RemindShown, QDate(d.Year, d.Month, d.Day).toString(Qt::ISODate));
    }
}

int32_t EffectiveRemind(const THoliday &rule, const TReminderSettings &settings)
{
    if (rule.HView == hvMoon || rule.HView < 0 || rule.HView >= int(settings.Group.size()))
        return RemindOff;
    return rule.Remind == RemindGroup ? settings.Group[rule.HView] : rule.Remind;
}

TReminders DueReminders(const THolidayCalendar &calendar, const TReminderSettings &settings, int64_t today,
                        int64_t after, int64_t until)
{
    TReminders due;
    if (until < today || until <= after)
        return due;
    // Nothing begins later than the longest reminder of a rule or a group beyond `until`.
    int32_t longest = RemindOff;
    for (const int32_t g : settings.Group)
        longest = std::max(longest, g);
    for (const THoliday &h : calendar.Holidays())
        if (h.Active)
            longest = std::max(longest, EffectiveRemind(h, settings));
    if (longest == RemindOff)
        return due;
    const int64_t lastYearDay = dt::DaySerial(dt::MaxYear, 12, 31);
    const int64_t last = std::min(until + longest, lastYearDay);
    TDayCalendar days(calendar);
    for (int64_t day = std::max<int64_t>(today, dt::DaySerial(dt::MinYear, 1, 1)); day <= last; ++day) {
        TReminder r;
        QSet<const THoliday *> named;
        for (const TDayEntry &e : days.For(day).Days().EntriesOnDay(day, AllHolidayViews)) {
            if (e.First != day)
                continue;
            const int32_t before = EffectiveRemind(*e.Rule, settings);
            const int64_t remindOn = day - before;
            if (before == RemindOff || remindOn <= after || remindOn > until || named.contains(e.Rule))
                continue;
            const QString name = TDateTable::ShownName(*e.Rule);
            if (name.isEmpty())
                continue;
            named.insert(e.Rule);
            r.Names << name;
        }
        if (!r.Names.isEmpty()) {
            r.Day = day;
            r.DaysAhead = int(day - today);
            due.push_back(r);
        }
    }
    return due;
}

TReminders DueToday(const THolidayCalendar &calendar, const TReminderSettings &settings, int64_t today)
{
    // A day handed out before that lies more than the longest reminder ahead was no day of
    // this clock; today's reminders come anyway.
    int64_t after = settings.Shown;
    if (after <= 0 || after > today + MaxRemindDays)
        after = today - 1;
    return DueReminders(calendar, settings, today, after, today);
}

QString ReminderDayWords(int64_t day, int daysAhead)
{
    switch (daysAhead) {
    case 0:
        return QStringLiteral("Heute");
    case 1:
        return QStringLiteral("Morgen");
    case 2:
        return QStringLiteral("Übermorgen");
    default:
        return QStringLiteral("In %1 Tagen, am %2, %3")
            .arg(daysAhead)
            .arg(loc::LongDayName(dt::DayOfWeek(double(day))), DayMonthText(double(day)));
    }
}

QString ReminderText(const TReminder &reminder)
{
    return ReminderDayWords(reminder.Day, reminder.DaysAhead) + QStringLiteral(": ")
        + reminder.Names.join(QStringLiteral(", "));
}

QString TodayTomorrowText(const THolidayCalendar &calendar, int64_t today)
{
    TDayCalendar days(calendar);
    QStringList lines;
    for (int ahead = 0; ahead < 2; ++ahead) {
        const int64_t day = today + ahead;
        const QString names = day <= dt::DaySerial(dt::MaxYear, 12, 31)
            ? TDateTable::NamesOf(days.For(day).Days().EntriesOnDay(day, AllHolidayViews), AllHolidayTypes).trimmed()
            : QString();
        lines << ReminderDayWords(day, ahead) + QStringLiteral(": ")
                + (names.isEmpty() ? QStringLiteral("keine Termine") : names);
    }
    return lines.join(u'\n');
}
