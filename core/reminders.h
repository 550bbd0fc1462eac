#pragma once

// Reminders of coming entries: the groups' settings, which entries are due on a day, and the
// German words that name them ("Morgen: Geburtstag Anna"). Qt Core only, shared by the window
// and the command-line tool.

#include "calendar/holidaytypes.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>

class THolidayCalendar;
class TIniFile;

// The groups whose reminders the settings dialog sets; moon phases never remind.
constexpr int ReminderGroups[] = {hvHoliday, hvOther, hvPrivate, hvHidden};

// Section "Reminders" of the program INI file.
struct TReminderSettings {
    // Per group (THolidayView ordinal): RemindOff or the days before; rules with RemindGroup
    // follow it. Off for holidays, on the day for private appointments.
    std::array<int32_t, hvMoon + 1> Group{RemindOff, RemindOff, RemindOff, 0, RemindOff, RemindOff};
    // The last day whose reminders were handed out (whole days since 30.12.1899); 0: never.
    int64_t Shown = 0;

    bool operator==(const TReminderSettings &) const = default;
};

// Missing or unusable values take the defaults above.
TReminderSettings ReadReminderSettings(const TIniFile &ini);
void WriteReminderSettings(TIniFile &ini, const TReminderSettings &settings);

// The reminder an entry of this rule gives: the rule's own or its group's; RemindOff for none.
int32_t EffectiveRemind(const THoliday &rule, const TReminderSettings &settings);

// The entries due of one day.
struct TReminder {
    int64_t Day = 0;      // the day of the entries, whole days
    int DaysAhead = 0;    // Day minus today, 0 ... 2 * MaxRemindDays
    QStringList Names;    // as the lists show them, in the calendar's order of the day
};
using TReminders = QVector<TReminder>;

// The entries that begin on a day from `today` on and whose reminder day (that day minus the
// days before) lies after `after` and not after `until`, one TReminder per day in date order.
// The calendar is asked as it is where its two years hold the days, else a copy of it for the
// years that do.
TReminders DueReminders(const THolidayCalendar &calendar, const TReminderSettings &settings, int64_t today,
                        int64_t after, int64_t until);
// What the check of a day hands out: due today and not handed out by an earlier check, from
// settings.Shown (a first check, or one after the clock was far ahead, takes today's only).
TReminders DueToday(const THolidayCalendar &calendar, const TReminderSettings &settings, int64_t today);

// "Heute", "Morgen", "Übermorgen", "In 5 Tagen, am Freitag, 8.1."
QString ReminderDayWords(int64_t day, int daysAhead);
// "Morgen: Geburtstag Anna, Neujahr"
QString ReminderText(const TReminder &reminder);
// "Heute: Neujahr" and "Morgen: keine Termine" as two lines, every group's names of the
// two days (the month grid's hint names) for the tray icon's tooltip.
QString TodayTomorrowText(const THolidayCalendar &calendar, int64_t today);
