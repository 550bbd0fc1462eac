// The iCalendar reader on any bytes, then the rules it made in the calendar of their first
// year. A refused file must make no rule; a taken one only rules the date table can hold.

#include "calendar/icalimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TIcsOptions options;
    options.Zone = QTimeZone("Europe/Berlin");
    // libFuzzer counts an input that runs over 2 s as a hang.
    options.MaxSeconds = 1;
    const TIcsRead r = ReadIcsData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), options);
    if (!r.Error.isEmpty()) {
        if (!r.Rules.isEmpty() || !r.Uids.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (r.Rules.size() > icslimit::MaxRules)
        __builtin_trap();
    THolidayCalendar c(TPosInfo{}, 2025, QString());
    ApplyIcsImport(c, r);
    for (const THoliday &h : c.Holidays()) {
        if (h.Uid.isEmpty() || (h.HType != htFix && h.HType != htWeek) || h.Mult < 0)
            __builtin_trap();
        if (h.FromYear >= dt::MinYear && h.FromYear <= dt::MaxYear) {
            c.ChangeYear(h.FromYear);
            c.Days().EntriesOn(TDateTable::RuleDateIn(h, h.FromYear), AllHolidayViews);
            break;
        }
    }
    IcsImportReport(r, TIcsImportCount{});
    return 0;
}
