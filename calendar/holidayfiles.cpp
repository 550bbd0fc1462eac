// The rule files: the shipped rules, the user's rules in the program INI file, and the
// appointment files of one group.

#include "calendar/holidaycalendar.h"

#include "platform/inifile.h"
#include "platform/safefile.h"

#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

const QString HolidaysSection = QStringLiteral("Holidays");

bool UsesDay(int type)
{
    return type == htFix || type == htMonth || type == htWeek;
}

// What the duplicate test compares, as one hashable key: the name ignoring case (case folded,
// as QString::compare does it), group, kind, extent, and the day or the offset. The numbers
// after the separators keep names that contain the separator apart.
// Rules that differ only in their years (a one-off day in two years) are two rules.
QString DuplicateKey(const THoliday &h)
{
    return h.Name.toCaseFolded() + u'\x1f' + QString::number(h.HView) + u'\x1f' + QString::number(h.HType)
        + u'\x1f' + QString::number(h.Mult)
        + u'\x1f' + QString::number(UsesDay(h.HType) ? h.Day : h.Offset) + u'\x1f'
        + QString::number(std::max(0, h.FromYear)) + u'\x1f' + QString::number(std::max(0, h.ToYear));
}

// Years outside 1 ... 9999 cannot be meant; they read as no limit.
int ReadYear(const TIniFile &ini, const QString &section, const QString &key)
{
    const int y = ini.ReadInteger(section, key, 0);
    return y >= dt::MinYear && y <= dt::MaxYear ? y : 0;
}

}  // namespace

int ReadRemind(const TIniFile &ini, const QString &section, const QString &key, int32_t fallback)
{
    const int r = ini.ReadInteger(section, key, fallback);
    // A value no version writes is no choice of the user's: the rule follows its group.
    return r == RemindOff || (r >= 0 && r <= MaxRemindDays) ? r : fallback;
}

namespace {

// withKey: the program INI file, which keeps what ties a rule to the shipped data; exported
// files leave it out, as an imported rule is the user's own.
void WriteRule(TIniFile &ini, const QString &section, const THoliday &h, bool withKey)
{
    ini.EraseSection(section);
    ini.WriteString(section, QStringLiteral("Name"), h.Name);
    ini.WriteBool(section, QStringLiteral("Active"), h.Active);
    ini.WriteInteger(section, QStringLiteral("View"), h.HView);
    ini.WriteInteger(section, QStringLiteral("Type"), h.HType);
    ini.WriteInteger(section, QStringLiteral("Mult"), h.Mult);
    ini.WriteInteger(section, QStringLiteral("Day"), UsesDay(h.HType) ? h.Day : h.Offset);
    // Only when set, so that a file without years reads as before in every version.
    if (h.FromYear > 0)
        ini.WriteInteger(section, QStringLiteral("FromYear"), h.FromYear);
    if (h.ToYear > 0)
        ini.WriteInteger(section, QStringLiteral("ToYear"), h.ToYear);
    // Only when the rule does not follow its group: older versions and older files know no key.
    if (h.Remind != RemindGroup)
        ini.WriteInteger(section, QStringLiteral("Remind"), h.Remind);
    if (withKey && !h.Key.isEmpty()) {
        ini.WriteString(section, QStringLiteral("Key"), h.Key);
        ini.WriteString(section, QStringLiteral("Origin"), h.Origin);
    }
    if (withKey && !h.Uid.isEmpty())
        ini.WriteString(section, QStringLiteral("Uid"), h.Uid);
}

bool Commit(TIniFile &ini, QString *error)
{
    if (ini.UpdateFile())
        return true;
    if (error)
        *error = ini.ErrorString();
    return false;
}

}  // namespace

QString THolidayCalendar::SectionName(int index)
{
    return QStringLiteral("Holiday") + QString::number(index).rightJustified(3, u'0');
}

QString THolidayCalendar::ShippedOrigin(const THoliday &h)
{
    // The name last: it may hold the separator.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(h.HType)
        .arg(h.Mult)
        .arg(UsesDay(h.HType) ? h.Day : h.Offset)
        .arg(std::max(0, h.FromYear))
        .arg(std::max(0, h.ToYear))
        .arg(h.Name);
}

bool THolidayCalendar::IsDuplicate(const THoliday &a, const THoliday &b)
{
    return DuplicateKey(a) == DuplicateKey(b);
}

bool THolidayCalendar::ReadHolidayFile(const TIniFile &ini, bool replace, THolidayView defaultView, QString *error,
                                       QStringList *skipped)
{
    if (!ini.LoadError().isEmpty()) {
        if (error)
            *error = ini.LoadError();
        return false;
    }
    // A "Count" that is missing or cannot be read (damaged by hand or by a crash) would yield
    // no rule, and the next save would put the shipped rules over the user's: then the rule
    // sections there are the rules.
    int count = ini.ReadInteger(HolidaysSection, QStringLiteral("Count"), -1);
    if (count < 0)
        count = std::numeric_limits<int>::max();
    const int version = std::max(0, ini.ReadInteger(HolidaysSection, QStringLiteral("DataVersion"), 0));

    // Only sections that exist can yield a rule, so a huge "Count" costs nothing: walk the
    // file's sections instead of every index below it.
    static const QRegularExpression pattern(QStringLiteral("^holiday(\\d{3,})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QVector<QPair<int, QString>> sections;
    for (const QString &name : ini.ReadSections()) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const int index = m.captured(1).toInt(&ok);
        // "Holiday0007" is not the name of index 7.
        if (ok && index < count && SectionName(index).compare(name, Qt::CaseInsensitive) == 0)
            sections.push_back({index, name});
    }
    std::sort(sections.begin(), sections.end());

    QSet<QString> known;
    if (!replace)
        for (const THoliday &h : FHolidays)
            known.insert(DuplicateKey(h));
    bool emptied = false;
    // Grown one by one, the list would briefly hold two copies of itself.
    FHolidays.reserve(FHolidays.size() + sections.size());
    for (const auto &[index, section] : sections) {
        THoliday h;
        h.Name = ini.ReadString(section, QStringLiteral("Name"), QString());
        if (h.Name.isEmpty())
            continue;
        h.Active = ini.ReadBool(section, QStringLiteral("Active"), false);
        h.HView = ini.ReadInteger(section, QStringLiteral("View"), defaultView);
        h.HType = ini.ReadInteger(section, QStringLiteral("Type"), htFix);
        h.Mult = ini.ReadInteger(section, QStringLiteral("Mult"), 0);
        h.Day = 257;
        h.Offset = 0;
        const int d = ini.ReadInteger(section, QStringLiteral("Day"), 0);
        if (h.HType == htFix || h.HType == htMonth) {
            if (d > 0)
                h.Day = d;
        } else if (h.HType == htWeek) {
            h.Day = d > 0 ? d : 1040;
        } else {
            h.Offset = d;
        }
        h.FromYear = ReadYear(ini, section, QStringLiteral("FromYear"));
        h.ToYear = ReadYear(ini, section, QStringLiteral("ToYear"));
        h.Remind = ReadRemind(ini, section, QStringLiteral("Remind"), RemindGroup);
        if (replace) {
            h.Key = ini.ReadString(section, QStringLiteral("Key"), QString()).trimmed();
            // Without its line the origin is unknown (a file edited by hand or copied from the
            // shipped one): the merge then takes every difference for the user's.
            if (!h.Key.isEmpty())
                h.Origin = ini.ReadString(section, QStringLiteral("Origin"), QString());
            h.Uid = ini.ReadString(section, QStringLiteral("Uid"), QString()).trimmed();
        }
        const QString key = DuplicateKey(h);
        if (replace && !emptied) {
            FHolidays.clear();
            FDataVersion = version;
            emptied = true;
        }
        if (known.contains(key)) {
            if (skipped)
                skipped->push_back(h.Name);
            continue;
        }
        known.insert(key);
        FHolidays.push_back(h);
    }
    return true;
}

bool THolidayCalendar::InitData(const QString &iniName, bool showSeasons, bool showMoonCycles,
                                THolidayView defaultView, QString *error)
{
    return InitData(TIniFile(iniName), showSeasons, showMoonCycles, defaultView, error);
}

bool THolidayCalendar::InitData(const TIniFile &ini, bool showSeasons, bool showMoonCycles,
                                THolidayView defaultView, QString *error)
{
    const QString &iniName = ini.FileName();
    FIniName = iniName;
    FShowSeasons = showSeasons;
    FShowMoonCycles = showMoonCycles;
    if (iniName.isEmpty() || ini.Missing())
        return true;
    const bool read = ReadHolidayFile(ini, true, defaultView, error);
    ComputeDates(FYear);
    return read;
}

bool THolidayCalendar::SaveData(QString *error) const
{
    if (FIniName.isEmpty())
        return true;
    TIniFile ini(FIniName);
    WriteRules(ini);
    return Commit(ini, error);
}

void THolidayCalendar::WriteRules(TIniFile &ini) const
{
    int k = 0;
    for (const THoliday &h : FHolidays)
        // A subscription's entries live in its cache file.
        if (h.Feed.isEmpty())
            WriteRule(ini, SectionName(k++), h, true);
    ini.WriteInteger(HolidaysSection, QStringLiteral("Count"), k);
    ini.WriteInteger(HolidaysSection, QStringLiteral("DataVersion"), FDataVersion);
}

bool THolidayCalendar::ImportData(const QString &fileName, THolidayView defaultView, QString *error,
                                  QStringList *skipped)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return true;
    const bool read = ReadHolidayFile(TIniFile(fileName), false, defaultView, error, skipped);
    ComputeDates(FYear);
    return read;
}

bool THolidayCalendar::ExportData(const QString &fileName, THolidayView view, QString *error) const
{
    const auto chosen = [view](const THoliday &h) { return h.HView == view && h.Feed.isEmpty(); };
    const int n = int(std::count_if(FHolidays.begin(), FHolidays.end(), chosen));
    if (n == 0)
        return true;
    // A target that cannot be written (a FIFO, a device, a link loop) is told as such, not by
    // the reader's words for what it does not read.
    if (QString why; !files::CheckWriteTarget(fileName, why)) {
        if (error)
            *error = why;
        return false;
    }
    TIniFile ini(fileName);
    ini.WriteInteger(HolidaysSection, QStringLiteral("Count"), n);
    int k = 0;
    for (const THoliday &h : FHolidays)
        if (chosen(h))
            WriteRule(ini, SectionName(k++), h, false);
    return Commit(ini, error);
}

void THolidayCalendar::DeleteData(THolidayView view)
{
    // A subscription's entries are its own; they go only with the subscription.
    FHolidays.removeIf([view](const THoliday &h) { return h.HView == view && h.Feed.isEmpty(); });
    ComputeDates(FYear);
}

void THolidayCalendar::DeleteData(THolidayType type)
{
    FHolidays.removeIf([type](const THoliday &h) { return h.HType == type && h.Feed.isEmpty(); });
    ComputeDates(FYear);
}
