#pragma once

// The dates of a rule list in two consecutive years, the seasons and moon phases computed for
// them, the index of their days and the queries answered from it.

#include "calendar/holidaytypes.h"

#include <QString>
#include <QVector>

#include <functional>
#include <vector>

// Easter Sunday (Gregorian) of a year, as a whole day.
TDateTime EasterSunday(int year);
// First Sunday of Advent of a year.
TDateTime FirstAdvent(int year);

// Where an entry of a day comes from, seen from the day's own year.
enum TEntrySource : uint8_t { esOwnYear, esNextYear, esYearBefore };

// One occurrence of a rule that covers a day.
struct TDayEntry {
    const THoliday *Rule = nullptr;  // valid until the table's next rebuild
    int Index = -1;                  // index in the rule list; -1 for a season or moon phase
    int Row = -1;                    // row of Dates(); -1 for a range spilled in from before Year()
    int Year = 0;                    // the year whose date of the rule this is
    int64_t First = 0;               // the days of this occurrence (whole days, inclusive); for a
    int64_t Last = 0;                // weekly rule the one repetition that covers the day
    TEntrySource Source = esOwnYear;
};
using TDayEntries = QVector<TDayEntry>;

// Every view, including group numbers outside the known ones.
constexpr THolidayViews AnyHolidayView = ~0u;

class TDateTable {
public:
    // Over a rule list that outlives the table; empty until the first Compute.
    explicit TDateTable(const THolidayList &rules) : FRules(&rules) {}
    // Bound to its own list: a copy would read another's.
    TDateTable(const TDateTable &) = delete;
    TDateTable &operator=(const TDateTable &) = delete;

    // Dates the rules in year (kept within 1 ... 9999) and the next, with the place's seasons
    // and moon phases as asked and its clock changes always. Unless RulesChanged was called, a
    // step of one year reuses the rows of the year the tables share.
    void Compute(const TPosInfo &place, int year, bool seasons, bool moonPhases);
    // A rule of the list changed in place, or the list's length, or the list was replaced: the
    // index and, on the next Compute, every row are built anew.
    void RulesChanged()
    {
        FIndex.Valid = false;
        FRowsKept = false;
    }

    int Year() const { return FYear; }
    const QVector<THolidayRef> &Dates() const { return FDates; }
    // The seasons and moon phases of both years; the rows of Dates() name them by the rule
    // count + their index here.
    const THolidayList &AutoEntries() const { return FAuto; }
    // The rule behind a row's index (Dates()[i].Index): a stored one or an automatic one.
    const THoliday *EntryRule(int index) const
    {
        return index < FRules->size() ? &(*FRules)[index] : &FAuto[index - FRules->size()];
    }

    // The entries covering a day whose group is in views, in the order that decides its
    // colour and names: the user's rules of the day's own year, then those of the other year,
    // then the ranges of the year before Year() that reach into it, each in list order; then
    // the seasons and moon phases. Inactive rules are left out; a day outside
    // Year() ... Year() + 1 has none.
    TDayEntries EntriesOn(TDateTime date, THolidayViews views) const;
    // The same for a whole-day serial.
    TDayEntries EntriesOnDay(int64_t day, THolidayViews views) const;
    // The entry whose group colours the day: the first of a real colour (not hvNone, not
    // hvHidden), else the last one; null for none.
    static const TDayEntry *DecidingEntry(const TDayEntries &entries);
    // Every occurrence in order of the table's rows (those of Year(), then of Year() + 1, a
    // row's repetitions by date) that meets a day of Year(); ranges of the year before are not
    // among them. visit returns false to skip the rest of that row's repetitions.
    void VisitYearEntries(THolidayViews views, const std::function<bool(const TDayEntry &)> &visit) const;
    // The name shown for an entry: without a trailing list of state codes.
    static QString ShownName(const THoliday &rule);

    // Queries; a day outside Year() ... Year() + 1 gives hvNone, -1 or an empty text. The
    // colour, the names and the entry of a day look at the rows of the day's own year first,
    // then at ranges that reach into it from another year, the previous year's included.
    THolidayView GetHolidayView(TDateTime date) const;
    int FindNextMatchingHoliday(TDateTime date, int first, THolidayViews viewFilter) const;
    int GetHolidayIndex(int dateIndex) const;
    int GetHolidayIndex(TDateTime date, THolidayViews viewFilter) const;
    // The row of Dates() that gives a day its entry (own year first, as above); -1 for none or
    // for a range of the previous year, which has no row there.
    int FindDayEntry(TDateTime date, THolidayViews viewFilter) const;
    QString GetHolidayNames(TDateTime date, THolidayTypes types) const;
    QString GetHolidayNames(TDateTime date, THolidayTypes types, THolidayViews viewFilter) const;
    // The names GetHolidayNames gives for the entries EntriesOn found, for a caller that has them.
    static QString NamesOf(const TDayEntries &entries, THolidayTypes types);
    // The date of rule index's first row; 0 when it has none.
    TDateTime GetHolidayDate(int index) const;
    // A rule's date in a year (its first day for a range, its first occurrence for a weekly
    // rule), whether or not the rule is in a list; 0 when it has none that year, also when
    // the year lies outside its first and last year.
    static TDateTime RuleDateIn(const THoliday &h, int year);
    // 0, 2, 4 or 6 for a principal moon phase on that day, else -1.
    int GetMoonPhase(TDateTime date) const;

private:
    // Each day of Year() and Year() + 1 with the rows that cover it, in the order EntriesOn
    // gives; built on the first query after a rebuild or a changed rule, so that a look-up
    // does not depend on the number of rules.
    struct TYearIndex {
        bool Valid = false;
        int64_t FirstDay = 0;             // 1 January of Year()
        int64_t NextYearDay = 0;          // 1 January of Year() + 1
        int Days = 0;
        std::vector<int32_t> Begin;       // per day, into Codes; one more at the end
        std::vector<int32_t> Codes;       // row of FDates, or FDates.size() + row of FSpillIn
        std::vector<uint8_t> View;        // per day, the group that colours it
        std::vector<int32_t> FirstRow;    // per rule index (stored, then computed), its first row
    };
    const TYearIndex &Index() const;
    void BuildIndex() const;
    const THolidayRef &RowOfCode(int32_t code) const { return code < FDates.size() ? FDates[code] : FSpillIn[code - FDates.size()]; }
    bool ValidRuleIndex(int index) const { return index >= 0 && index < FRules->size() + FAuto.size(); }
    // The entry of a row that covers the day (code as in TYearIndex::Codes).
    void EntryOf(int32_t code, int64_t day, TDayEntry &entry) const;
    void AddSeasons(const TPosInfo &place, int year);
    // "Beginn der Sommerzeit" and "Ende der Sommerzeit" on the days the place's clock changes.
    void AddSummerTimeChanges(const TPosInfo &place, int year);
    void AddMoonPhases(const TPosInfo &place, int year);
    void AddAutoEntry(const QString &name, THolidayView view, TDateTime moment);
    static bool RuleDate(const THoliday &h, int year, TDateTime &date);

    const THolidayList *FRules;
    int FYear = 0;
    QVector<THolidayRef> FDates;
    QVector<THolidayRef> FSpillIn;  // ranges of the year before Year() that reach into it
    int FNextYearRow = 0;           // FDates: rows of Year() first, those of the next year from here
    int FAutoRow[2] = {0, 0};       // FDates: where each year's computed entries begin
    THolidayList FAuto;             // seasons and moon phases, never stored
    bool FRowsKept = false;         // the rows of the rules may serve the next Compute
    int FRowsRules = 0;             // the rule count they were dated for
    mutable TYearIndex FIndex;
};
