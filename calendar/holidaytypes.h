#pragma once

// The shared types of the holiday model. Sets of enumerations are bit masks, bit n for
// ordinal n.

#include "platform/datetime.h"
#include "platform/posinfo.h"

#include <QString>
#include <QVector>
#include <algorithm>
#include <cstdint>
#include <utility>

enum THolidayType : uint8_t { htFix, htEaster, htAdvent, htMonth, htWeek, htAuto };
enum THolidayView : uint8_t { hvNone, hvHoliday, hvOther, hvPrivate, hvHidden, hvMoon };

using THolidayTypes = uint32_t;
using THolidayViews = uint32_t;

constexpr uint32_t SetOf(int ordinal) { return 1u << ordinal; }
constexpr bool InSet(uint32_t set, int ordinal) { return ordinal >= 0 && ordinal < 32 && (set >> ordinal & 1u); }

constexpr THolidayTypes AllHolidayTypes = 63;       // every kind
constexpr THolidayTypes AllButWeekly = 47;          // every kind but htWeek
constexpr THolidayTypes WeeklyOnly = 16;            // htWeek alone
constexpr THolidayViews AllHolidayViews = 62;       // every group but hvNone
constexpr THolidayViews ListedViews = SetOf(hvHoliday) | SetOf(hvOther) | SetOf(hvPrivate);

// THoliday::Remind and a group's reminder setting.
constexpr int32_t RemindGroup = -2;
constexpr int32_t RemindOff = -1;
constexpr int32_t MaxRemindDays = 365;  // so that the days looked at lie within two years

// A text that most rules leave empty (a shipped key, an event's UID, a subscription): in the
// room of a pointer, where a QString would take three, until it is set. Reads as a QString.
class TRareText {
public:
    TRareText() = default;
    TRareText(const QString &text) { Assign(text); }
    TRareText(const TRareText &other) { Assign(other); }
    TRareText(TRareText &&other) noexcept : FText(std::exchange(other.FText, nullptr)) {}
    ~TRareText() { delete FText; }
    TRareText &operator=(const TRareText &other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    TRareText &operator=(TRareText &&other) noexcept
    {
        std::swap(FText, other.FText);
        return *this;
    }
    TRareText &operator=(const QString &text)
    {
        Assign(text);
        return *this;
    }

    operator const QString &() const { return Text(); }
    const QString &Text() const
    {
        static const QString empty;
        return FText ? *FText : empty;
    }
    bool isEmpty() const { return FText == nullptr; }
    void clear()
    {
        delete FText;
        FText = nullptr;
    }
    bool startsWith(const QString &s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return Text().startsWith(s, cs); }
    int compare(const QString &s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return Text().compare(s, cs); }
    QString trimmed() const { return Text().trimmed(); }

    friend bool operator==(const TRareText &a, const TRareText &b) { return a.Text() == b.Text(); }
    friend bool operator==(const TRareText &a, const QString &b) { return a.Text() == b; }
    friend bool operator==(const QString &a, const TRareText &b) { return a == b.Text(); }
    friend bool operator!=(const TRareText &a, const TRareText &b) { return a.Text() != b.Text(); }
    friend bool operator!=(const TRareText &a, const QString &b) { return a.Text() != b; }
    friend bool operator!=(const QString &a, const TRareText &b) { return a != b.Text(); }
    friend bool operator<(const TRareText &a, const TRareText &b) { return a.Text() < b.Text(); }

private:
    // Only a text that is not empty has one: isEmpty() needs no look.
    void Assign(const QString &text)
    {
        if (text.isEmpty())
            clear();
        else if (FText)
            *FText = text;
        else
            FText = new QString(text);
    }
    QString *FText = nullptr;
};

// One rule. HType and HView hold the ordinal as read from a file, which may lie outside the
// enumeration; such a rule gets no row in the date table.
struct THoliday {
    QString Name;               // shown to the user; moon phases are "#" + phase ordinal
    bool Active = false;        // takes part in the queries only when true
    int HView = hvNone;         // THolidayView ordinal
    int HType = htFix;          // THolidayType ordinal
    int32_t Day = 0;            // packed date description, layout by kind
    int32_t Mult = 0;           // extent in days ("Folgetage"), see the coverage rule
    int32_t Offset = 0;         // days from Easter / Advent; the year for htAuto
    int32_t FromYear = 0;       // first year the rule applies in; 0: no limit
    int32_t ToYear = 0;         // last year the rule applies in; 0: no limit
    // Days before an occurrence to remind of it: RemindGroup follows the group's setting (as
    // every rule of a file without the key), RemindOff never, 0 on the day itself.
    int32_t Remind = RemindGroup;
    // A shipped rule's stable key (empty for the user's own rules) and the shipped definition
    // it was last brought in line with, so that newer shipped data can tell the user's changes
    // from its own (see shippedmerge.h).
    TRareText Key{};
    TRareText Origin{};
    // The UID of the iCalendar event an imported rule came from, so that importing the event
    // again replaces it; empty for the others.
    TRareText Uid{};
    // The subscription a rule came from: shown like the others, never edited or written into
    // the program INI file. Empty for the user's own and the shipped rules.
    TRareText Feed{};

    bool operator==(const THoliday &) const = default;
};
// A list of 100,000 rules is held by the window for its whole run.
static_assert(sizeof(THoliday) <= 96);

// Whether a rule applies in a year by its first and last year. A range that starts in one
// year and runs into the next belongs to the year it starts in.
inline bool AppliesInYear(const THoliday &h, int year)
{
    return (h.FromYear <= 0 || year >= h.FromYear) && (h.ToYear <= 0 || year <= h.ToYear);
}

using THolidayList = QVector<THoliday>;

// One row of the date table.
struct THolidayRef {
    TDateTime Date = 0;  // a whole day
    int32_t Index = 0;   // rule index in the list
};

// Packing of the Day field.
namespace holiday_day {
constexpr int32_t Fix(int day, int month) { return month * 256 + day; }
// which: 0 first, 1 last, 2 second, 3 second-to-last; weekday 0 = Monday
constexpr int32_t Month(int weekday, int which, int month) { return month * 256 + which * 16 + weekday; }
constexpr int32_t Week(int weekday, int period, int startWeek) { return startWeek * 65536 + period * 256 + weekday; }
constexpr int FixDay(int32_t d) { return d & 0xFF; }
constexpr int FixMonth(int32_t d) { return (d >> 8) & 0xFF; }
constexpr int Weekday(int32_t d) { return d & 0x0F; }
constexpr int Which(int32_t d) { return (d >> 4) & 0x03; }
constexpr int Period(int32_t d) { return (d >> 8) & 0x3F; }       // the queries read bits 8-13
constexpr int StartWeek(int32_t d) { return (d >> 16) & 0x3F; }
}  // namespace holiday_day

// A rule's years as the lists show them: "ab 2019", "bis 1994", "2017", "1995–2030"; empty
// when it applies in every year.
inline QString RuleYearsText(const THoliday &h)
{
    const int from = std::max(0, h.FromYear);
    const int to = std::max(0, h.ToYear);
    if (from == 0 && to == 0)
        return QString();
    if (to == 0)
        return QStringLiteral("ab %1").arg(from);
    if (from == 0)
        return QStringLiteral("bis %1").arg(to);
    if (from == to)
        return QString::number(from);
    return QStringLiteral("%1–%2").arg(from).arg(to);
}

// The caption of a group the user picks from ("Sonstiger Termin"); empty for hvNone, hvMoon.
inline QString HolidayViewCaption(int view)
{
    switch (view) {
    case hvHoliday: return QStringLiteral("Feiertag");
    case hvOther: return QStringLiteral("Sonstiger Termin");
    case hvPrivate: return QStringLiteral("Privater Termin");
    case hvHidden: return QStringLiteral("Versteckter Termin");
    default: return QString();
    }
}

#include <functional>

// The month grids' colour callback.
using TDateQuery = std::function<THolidayView(TDateTime)>;
