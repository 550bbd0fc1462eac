#include "calendar/rulefile.h"

#include "platform/datetime.h"
#include "platform/inifile.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

bool UsesDay(int type)
{
    return type == htFix || type == htMonth || type == htWeek;
}

// Years outside 1 ... 9999 cannot be meant; they read as no limit.
int ReadYear(const TIniFile &ini, const QString &section, QLatin1StringView key)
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

namespace rulefile {

QString SectionName(int index)
{
    return QStringLiteral("Holiday") + QString::number(index).rightJustified(3, u'0');
}

int SectionIndex(const QString &name)
{
    if (name.size() < 10 || !name.startsWith(QLatin1String("holiday"), Qt::CaseInsensitive))
        return -1;
    const QStringView digits = QStringView(name).mid(7);
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return -1;
    bool ok = false;
    const int index = digits.toInt(&ok);
    return ok && SectionName(index).compare(name, Qt::CaseInsensitive) == 0 ? index : -1;
}

int DataVersion(const TIniFile &ini)
{
    return std::max(0, ini.ReadInteger(rulekey::Holidays, rulekey::DataVersion, 0));
}

QString ShippedOrigin(const THoliday &h)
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

THolidayList ReadShippedRules(const TIniFile &ini)
{
    QSet<QString> known;
    THolidayList rules;
    ReadRules(ini, hvHoliday, true, known, rules);
    // An automatic kind is no rule of a file's.
    rules.removeIf([](const THoliday &h) { return h.HType == htAuto; });
    // A shipped rule is its own origin.
    for (THoliday &h : rules)
        if (!h.Key.isEmpty() && h.Origin.isEmpty())
            h.Origin = ShippedOrigin(h);
    return rules;
}

QString DuplicateKey(const THoliday &h)
{
    // Case folded, as QString::compare does it; the numbers after the separators keep names
    // that contain the separator apart. Rules that differ only in their years (a one-off day
    // in two years) are two rules.
    return h.Name.toCaseFolded() + u'\x1f' + QString::number(h.HView) + u'\x1f' + QString::number(h.HType)
        + u'\x1f' + QString::number(h.Mult)
        + u'\x1f' + QString::number(UsesDay(h.HType) ? h.Day : h.Offset) + u'\x1f'
        + QString::number(std::max(0, h.FromYear)) + u'\x1f' + QString::number(std::max(0, h.ToYear));
}

int ReadRules(const TIniFile &ini, THolidayView defaultView, bool withKeys, const QSet<QString> &known,
              THolidayList &rules, QStringList *skipped)
{
    // A "Count" that is missing or cannot be read (damaged by hand or by a crash) would yield
    // no rule, and the next save would put the shipped rules over the user's: then the rule
    // sections there are the rules.
    int count = ini.ReadInteger(rulekey::Holidays, rulekey::Count, -1);
    if (count < 0)
        count = std::numeric_limits<int>::max();
    // Only sections that exist can yield a rule, so a huge "Count" costs nothing: walk the
    // file's sections instead of every index below it.
    std::vector<std::pair<int, QString>> sections;
    for (const QString &name : ini.ReadSections())
        if (const int index = SectionIndex(name); index >= 0 && index < count)
            sections.emplace_back(index, name);
    std::sort(sections.begin(), sections.end());

    int named = 0;
    // Grown one by one, the list would briefly hold two copies of itself.
    rules.reserve(rules.size() + qsizetype(sections.size()));
    QMultiHash<size_t, qsizetype> readKeys;
    readKeys.reserve(qsizetype(sections.size()));
    for (const auto &[index, section] : sections) {
        THoliday h;
        h.Name = ini.ReadString(section, rulekey::Name, QString());
        if (h.Name.isEmpty())
            continue;
        ++named;
        h.Active = ini.ReadBool(section, rulekey::Active, false);
        h.HView = ini.ReadInteger(section, rulekey::View, defaultView);
        h.HType = ini.ReadInteger(section, rulekey::Type, htFix);
        h.Mult = ini.ReadInteger(section, rulekey::Mult, 0);
        h.Day = rulekey::DefaultDay;
        h.Offset = 0;
        const int d = ini.ReadInteger(section, rulekey::Day, 0);
        if (h.HType == htFix || h.HType == htMonth) {
            if (d > 0)
                h.Day = d;
        } else if (h.HType == htWeek) {
            h.Day = d > 0 ? d : rulekey::DefaultWeekDay;
        } else {
            h.Offset = d;
        }
        h.FromYear = ReadYear(ini, section, rulekey::FromYear);
        h.ToYear = ReadYear(ini, section, rulekey::ToYear);
        h.Remind = ReadRemind(ini, section, rulekey::Remind, RemindGroup);
        if (withKeys) {
            h.Key = ini.ReadString(section, rulekey::Key, QString()).trimmed();
            // Without its line the origin is unknown (a file edited by hand or copied from the
            // shipped one): the merge then takes every difference for the user's.
            if (!h.Key.isEmpty())
                h.Origin = ini.ReadString(section, rulekey::Origin, QString());
            h.Uid = ini.ReadString(section, rulekey::Uid, QString()).trimmed();
        }
        // Of the rules read only the hash of their key is kept, not a string each: a rule
        // of the same hash is compared again.
        const QString key = DuplicateKey(h);
        const size_t hash = qHash(key);
        bool twice = known.contains(key);
        for (auto [it, end] = readKeys.equal_range(hash); !twice && it != end; ++it)
            twice = DuplicateKey(rules[*it]) == key;
        if (twice) {
            if (skipped)
                skipped->push_back(h.Name);
            continue;
        }
        readKeys.insert(hash, rules.size());
        rules.push_back(std::move(h));
    }
    return named;
}

void WriteRule(TIniFile &ini, const QString &section, const THoliday &h, bool withKeys)
{
    ini.EraseSection(section);
    ini.WriteString(section, rulekey::Name, h.Name);
    ini.WriteBool(section, rulekey::Active, h.Active);
    ini.WriteInteger(section, rulekey::View, h.HView);
    ini.WriteInteger(section, rulekey::Type, h.HType);
    ini.WriteInteger(section, rulekey::Mult, h.Mult);
    ini.WriteInteger(section, rulekey::Day, UsesDay(h.HType) ? h.Day : h.Offset);
    // Only when set, so that a file without years reads as before in every version.
    if (h.FromYear > 0)
        ini.WriteInteger(section, rulekey::FromYear, h.FromYear);
    if (h.ToYear > 0)
        ini.WriteInteger(section, rulekey::ToYear, h.ToYear);
    // Only when the rule does not follow its group: older versions and older files know no key.
    if (h.Remind != RemindGroup)
        ini.WriteInteger(section, rulekey::Remind, h.Remind);
    if (withKeys && !h.Key.isEmpty()) {
        ini.WriteString(section, rulekey::Key, h.Key);
        ini.WriteString(section, rulekey::Origin, h.Origin);
    }
    if (withKeys && !h.Uid.isEmpty())
        ini.WriteString(section, rulekey::Uid, h.Uid);
}

}  // namespace rulefile
