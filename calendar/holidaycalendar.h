#pragma once

// The rules, the user's location and the date table of two consecutive years.

#include "calendar/holidaytypes.h"

#include <QString>
#include <QVector>

#include <functional>
#include <vector>

class TIniFile;

// Easter Sunday (Gregorian) of a year, as a whole day.
TDateTime EasterSunday(int year);
// First Sunday of Advent of a year.
TDateTime FirstAdvent(int year);
// Day and month with the date separator, no leading zeros: 5.3.
QString DayMonthText(TDateTime date);

// A reminder setting as stored (a rule's "Remind", a group's): RemindOff or 0 ... MaxRemindDays;
// a missing or other value gives fallback.
int ReadRemind(const TIniFile &ini, const QString &section, const QString &key, int32_t fallback);

// Where an entry of a day comes from, seen from the day's own year.
enum TEntrySource : uint8_t { esOwnYear, esNextYear, esYearBefore };

// One occurrence of a rule that covers a day.
struct TDayEntry {
    const THoliday *Rule = nullptr;  // valid until the calendar's next rebuild
    int Index = -1;                  // index in Holidays(); -1 for a season or moon phase
    int Row = -1;                    // row of Dates(); -1 for a range spilled in from before Year()
    int Year = 0;                    // the year whose date of the rule this is
    int64_t First = 0;               // the days of this occurrence (whole days, inclusive); for a
    int64_t Last = 0;                // weekly rule the one repetition that covers the day
    TEntrySource Source = esOwnYear;
};
using TDayEntries = QVector<TDayEntry>;

// Every view, including group numbers outside the known ones.
constexpr THolidayViews AnyHolidayView = ~0u;

class THolidayCalendar {
public:
    // Reads the shipped rules ("Holidays.ini" beside the executable); seasons and moon phases off.
    THolidayCalendar(const TPosInfo &posInfo, int year);
    // The same with the shipped rules taken from the named file.
    THolidayCalendar(const TPosInfo &posInfo, int year, const QString &shippedFile);
    THolidayCalendar(const TPosInfo &posInfo, int year, const TIniFile &shipped);
    // CreateFrom
    THolidayCalendar(const THolidayCalendar &other);
    THolidayCalendar &operator=(const THolidayCalendar &other);
    virtual ~THolidayCalendar();

    void Assign(const THolidayCalendar &other);
    void AssignHolidayList(THolidayList list);

    void SetPosInfo(const QString &name, double lat, double lon, int tz, bool ds);
    void SetPosInfo(const TPosInfo &posInfo) { FPosInfo = posInfo; }
    const TPosInfo &PosInfo() const { return FPosInfo; }
    bool ShowMoonCycles() const { return FShowMoonCycles; }
    bool ShowSeasons() const { return FShowSeasons; }
    void SetOptions(bool showSeasons, bool showMoonCycles);

    // The stored rules only; the seasons and moon phases are computed entries of their own.
    int HolidayCount() const { return FHolidays.size(); }
    // New rules are empty: no name, inactive, hvNone, htFix, all numbers 0.
    void SetHolidayCount(int count);
    // An index outside the list gives an empty rule on reading and is ignored on writing.
    THoliday Holiday(int n) const;
    void SetHoliday(int n, const THoliday &holiday);
    const THolidayList &Holidays() const { return FHolidays; }
    // The seasons and moon phases of both years, as the options ask for them; the rows of
    // Dates() name them by HolidayCount() + their index here.
    const THolidayList &AutoEntries() const { return FAuto; }
    // The rule behind a row's index (Dates()[i].Index): a stored one or an automatic one.
    const THoliday *EntryRule(int index) const { return index < FHolidays.size() ? &FHolidays[index] : &FAuto[index - FHolidays.size()]; }

    int Year() const { return FYear; }
    const QVector<THolidayRef> &Dates() const { return FDates; }
    const QString &IniName() const { return FIniName; }
    // The data version of the shipped rules the list was last brought in line with: read from
    // "DataVersion" of section "Holidays" (0 when absent), written by SaveData.
    int DataVersion() const { return FDataVersion; }
    void SetDataVersion(int version) { FDataVersion = version; }

    void Update();
    // Rebuilds only when the year differs; years are kept within 1 ... 9999.
    void ChangeYear(int year);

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
    // rule), whether or not the rule is in the list; 0 when it has none that year, also when
    // the year lies outside its first and last year.
    TDateTime RuleDateIn(const THoliday &h, int year) const;
    // 0, 2, 4 or 6 for a principal moon phase on that day, else -1.
    int GetMoonPhase(TDateTime date) const;

    // Rule files. A file that is no regular file or larger than 64 MB is not read: the reader
    // returns false with error naming the file, and the rules stay as they were.
    bool InitData(const QString &iniName, bool showSeasons, bool showMoonCycles, THolidayView defaultView,
                  QString *error = nullptr);
    // The same from the program INI file already read (its FileName() is the IniName()).
    bool InitData(const TIniFile &ini, bool showSeasons, bool showMoonCycles, THolidayView defaultView,
                  QString *error = nullptr);
    // Writes the rules into IniName(). False (and error set) when the file could not be
    // written; the old file then stays whole. Nothing to do for an empty IniName() is success.
    bool SaveData(QString *error = nullptr) const;
    // Puts the rules (not the computed ones) into ini as SaveData stores them, without saving.
    void WriteRules(TIniFile &ini) const;
    // Adds the file's rules; skipped gets the names of those left out as already in the list.
    bool ImportData(const QString &fileName, THolidayView defaultView, QString *error = nullptr,
                    QStringList *skipped = nullptr);
    // False (and error set) when the file could not be written; a group without stored rules
    // writes nothing and succeeds.
    bool ExportData(const QString &fileName, THolidayView view, QString *error = nullptr) const;
    void DeleteData(THolidayView view);
    void DeleteData(THolidayType type);

    // The name of rule section `index` ("Holiday" and at least three digits).
    static QString SectionName(int index);
    // Whether two rules are the same rule for the readers: name ignoring case, group, kind,
    // extent, day or offset, and first and last year. The same day in another group (a public
    // holiday abroad, a church day at home) is another rule.
    static bool IsDuplicate(const THoliday &a, const THoliday &b);
    // The definition of a shipped rule as kept in THoliday::Origin: kind, extent, day or
    // offset, first and last year, name.
    static QString ShippedOrigin(const THoliday &h);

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
    bool ValidRuleIndex(int index) const { return index >= 0 && index < FHolidays.size() + FAuto.size(); }
    // Whether an occurrence of h dated t covers day x; yearEnd is the last day of t's year.
    static bool Covers(const THoliday &h, int64_t t, int64_t x, int64_t yearEnd);
    // The entry of a row that covers the day (code as in TYearIndex::Codes).
    void EntryOf(int32_t code, int64_t day, TDayEntry &entry) const;
    void ComputeDates(int year);
    void AddSeasons(int year);
    // "Beginn der Sommerzeit" and "Ende der Sommerzeit" on the days the place's clock changes.
    void AddSummerTimeChanges(int year);
    void AddMoonPhases(int year);
    void AddAutoEntry(const QString &name, THolidayView view, TDateTime moment);
    bool RuleDate(const THoliday &h, int year, TDateTime &date) const;
    bool ReadHolidayFile(const TIniFile &ini, bool replace, THolidayView defaultView, QString *error,
                         QStringList *skipped = nullptr);

    int FYear = 0;
    TPosInfo FPosInfo;
    QVector<THolidayRef> FDates;
    QVector<THolidayRef> FSpillIn;  // ranges of the year before Year() that reach into it
    int FNextYearRow = 0;           // FDates: rows of Year() first, those of the next year from here
    int FAutoRow[2] = {0, 0};       // FDates: where each year's computed entries begin
    THolidayList FHolidays;
    THolidayList FAuto;  // seasons and moon phases, never stored
    QString FIniName;
    bool FShowSeasons = false;
    bool FShowMoonCycles = false;
    int FDataVersion = 0;
    mutable TYearIndex FIndex;
};
