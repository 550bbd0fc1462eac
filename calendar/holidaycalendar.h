#pragma once

// The rules, the user's location and options, and the date table of two consecutive years.

#include "calendar/datetable.h"
#include "calendar/holidaytypes.h"

#include <QString>
#include <QVector>

#include <functional>
#include <vector>

class TIniFile;

// Day and month with the date separator, no leading zeros: 5.3.
QString DayMonthText(TDateTime date);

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
    // These replace or extend the rules and rebuild the table.
    void AssignHolidayList(const THolidayList &list);
    void AssignHolidayList(THolidayList &&list);
    void AppendHolidays(THolidayList &&rules);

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
    // An index outside the list gives an empty rule on reading and is ignored on writing. The
    // rows of Days() keep their dates until the next Update.
    THoliday Holiday(int n) const;
    void SetHoliday(int n, const THoliday &holiday);
    const THolidayList &Holidays() const { return FHolidays; }
    int Year() const { return FDays.Year(); }
    // The dates of the rules and the computed entries in Year() and Year() + 1, with the
    // queries of a day; rebuilt by Update, ChangeYear and every change of the rules.
    const TDateTable &Days() const { return FDays; }
    // The program INI file the rules are read from and saved to (rulefile::InitData, SaveData).
    const QString &IniName() const { return FIniName; }
    void SetIniName(const QString &iniName) { FIniName = iniName; }
    // The data version of the shipped rules the list was last brought in line with: read from
    // "DataVersion" of section "Holidays" (0 when absent), written by SaveData.
    int DataVersion() const { return FDataVersion; }
    void SetDataVersion(int version) { FDataVersion = version; }

    void Update();
    // Rebuilds only when the year differs; years are kept within 1 ... 9999.
    void ChangeYear(int year);

private:
    // sameRules: the list is unchanged since the last time, or changed only through SetHoliday
    // and SetHolidayCount, which tell the table themselves.
    void ComputeDates(int year, bool sameRules = false);

    TPosInfo FPosInfo;
    THolidayList FHolidays;
    QString FIniName;
    bool FShowSeasons = false;
    bool FShowMoonCycles = false;
    int FDataVersion = 0;
    TDateTable FDays{FHolidays};
};
