#include "calendar/shippedmerge.h"

#include "calendar/federalstates.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString HolidaysSection = QStringLiteral("Holidays");

// What the shipped file says about a rule beyond the rule itself.
struct TShippedInfo {
    int Added = 0;
    QString FormerName;
};

// The parts of THolidayCalendar::ShippedOrigin.
struct TOrigin {
    bool Valid = false;
    int Type = 0;
    int Mult = 0;
    int DayOrOffset = 0;
    int FromYear = 0;
    int ToYear = 0;
    QString Name;
};

TOrigin ParseOrigin(const QString &text)
{
    TOrigin o;
    QStringList parts;
    int from = 0;
    for (int i = 0; i < 5; ++i) {
        const int bar = text.indexOf(u'|', from);
        if (bar < 0)
            return o;
        parts << text.mid(from, bar - from);
        from = bar + 1;
    }
    bool ok[5];
    o.Type = parts[0].toInt(&ok[0]);
    o.Mult = parts[1].toInt(&ok[1]);
    o.DayOrOffset = parts[2].toInt(&ok[2]);
    o.FromYear = parts[3].toInt(&ok[3]);
    o.ToYear = parts[4].toInt(&ok[4]);
    o.Name = text.mid(from);
    o.Valid = std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
    return o;
}

bool UsesDay(int type)
{
    return type == htFix || type == htMonth || type == htWeek;
}

int DayOrOffset(const THoliday &h)
{
    return UsesDay(h.HType) ? h.Day : h.Offset;
}

void SetDayOrOffset(THoliday &h, int value)
{
    if (UsesDay(h.HType))
        h.Day = value;
    else
        h.Offset = value;
}

bool SameDays(const THoliday &h, int type, int mult, int dayOrOffset)
{
    return h.HType == type && h.Mult == mult && DayOrOffset(h) == dayOrOffset;
}

QString YearsPart(const THoliday &h)
{
    const QString years = RuleYearsText(h);
    return years.isEmpty() ? QStringLiteral("in jedem Jahr") : years;
}

// Before keys existed, a user's rule is known as a shipped one by its old definition: the
// name (or the former name the new file gives) with the same kind, extent and day; failing
// that, a rule of the same days that bears no shipped name was renamed by the user.
void AdoptUnkeyedRules(THolidayList &rules, const THolidayList &shipped, const QHash<QString, TShippedInfo> &info)
{
    QVector<bool> taken(rules.size(), false);
    for (int i = 0; i < rules.size(); ++i)
        taken[i] = !rules[i].Key.isEmpty();
    QVector<const THoliday *> open;
    for (const THoliday &s : shipped) {
        const TShippedInfo in = info.value(s.Key);
        if (in.Added > 0)
            continue;  // not in the file the user's rules came from
        const QString oldName = in.FormerName.isEmpty() ? s.Name : in.FormerName;
        THoliday old = s;
        old.Name = oldName;
        old.FromYear = 0;
        old.ToYear = 0;
        bool found = false;
        for (int i = 0; i < rules.size() && !found; ++i) {
            if (taken[i] || rules[i].Name.compare(oldName, Qt::CaseInsensitive) != 0
                || !SameDays(rules[i], s.HType, s.Mult, DayOrOffset(s)))
                continue;
            rules[i].Key = s.Key;
            rules[i].Origin = THolidayCalendar::ShippedOrigin(old);
            taken[i] = true;
            found = true;
        }
        if (!found)
            open.push_back(&s);
    }
    // Renamed: the days of an old shipped rule under a name no old shipped rule bears.
    for (const THoliday *s : open) {
        const TShippedInfo in = info.value(s->Key);
        THoliday old = *s;
        old.Name = in.FormerName.isEmpty() ? s->Name : in.FormerName;
        old.FromYear = 0;
        old.ToYear = 0;
        for (int i = 0; i < rules.size(); ++i) {
            if (taken[i] || rules[i].HView != s->HView || !SameDays(rules[i], s->HType, s->Mult, DayOrOffset(*s)))
                continue;
            const bool shippedName = std::any_of(shipped.begin(), shipped.end(), [&](const THoliday &o) {
                const TShippedInfo oi = info.value(o.Key);
                return rules[i].Name.compare(oi.FormerName.isEmpty() ? o.Name : oi.FormerName, Qt::CaseInsensitive) == 0;
            });
            if (shippedName)
                continue;
            rules[i].Key = s->Key;
            rules[i].Origin = THolidayCalendar::ShippedOrigin(old);
            taken[i] = true;
            break;
        }
    }
}

// Rules that a newer file no longer ships, in its section "Retired" as key=version|definition
// (the version that dropped them, then their shipped definition as in ShippedOrigin), leave
// the user's list where the user kept them as shipped. One the user changed is the user's own
// from then on and stays.
void RetireRules(THolidayList &rules, int dataVersion, const TIniFile &shipped, QStringList &changes)
{
    const QString section = QStringLiteral("Retired");
    for (const QString &key : shipped.ReadSection(section)) {
        const QString value = shipped.ReadString(section, key, QString());
        const qsizetype bar = value.indexOf(u'|');
        bool ok = false;
        const int version = value.left(bar).toInt(&ok);
        const TOrigin o = ParseOrigin(value.mid(bar + 1));
        if (bar < 0 || !ok || version <= dataVersion || !o.Valid)
            continue;
        for (qsizetype i = rules.size() - 1; i >= 0; --i) {
            THoliday &h = rules[i];
            const bool sameDays = h.Name == o.Name && SameDays(h, o.Type, o.Mult, o.DayOrOffset);
            const bool keyed = !h.Key.isEmpty() && h.Key.compare(key.trimmed(), Qt::CaseInsensitive) == 0;
            // Before keys existed the definition itself tells the rule (years came with the keys).
            const bool unkeyed = dataVersion <= 0 && h.Key.isEmpty() && sameDays;
            if (!keyed && !unkeyed)
                continue;
            if (unkeyed || (sameDays && std::max(0, h.FromYear) == o.FromYear && std::max(0, h.ToYear) == o.ToYear)) {
                changes << QStringLiteral("Entfällt: %1 (%2), wird jetzt berechnet").arg(h.Name, YearsPart(h));
                rules.removeAt(i);
            } else {
                h.Key.clear();
                h.Origin.clear();
                changes << QStringLiteral("Bleibt als eigene Regel: %1").arg(h.Name);
            }
        }
    }
}

}  // namespace

QStringList MergeShippedRules(THolidayList &rules, int &dataVersion, const TIniFile &shipped)
{
    const int shippedVersion = std::max(0, shipped.ReadInteger(HolidaysSection, QStringLiteral("DataVersion"), 0));
    if (shippedVersion <= dataVersion)
        return {};
    const THolidayCalendar shippedCalendar(TPosInfo{}, 2000, shipped);
    THolidayList shippedRules;
    for (const THoliday &h : shippedCalendar.Holidays())
        if (!h.Key.isEmpty())
            shippedRules.push_back(h);
    if (shippedRules.isEmpty())
        return {};  // a file without keys cannot be merged; keep what the user has
    QHash<QString, TShippedInfo> info;
    static const QRegularExpression pattern(QStringLiteral("^holiday\\d{3,}$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &section : shipped.ReadSections()) {
        if (!pattern.match(section).hasMatch())
            continue;
        const QString key = shipped.ReadString(section, QStringLiteral("Key"), QString()).trimmed();
        if (!key.isEmpty() && !info.contains(key))
            info.insert(key, TShippedInfo{std::max(0, shipped.ReadInteger(section, QStringLiteral("Added"), 0)),
                                          shipped.ReadString(section, QStringLiteral("FormerName"), QString())});
    }

    QStringList changes;
    RetireRules(rules, dataVersion, shipped, changes);
    if (dataVersion <= 0)
        AdoptUnkeyedRules(rules, shippedRules, info);
    // A user who removed most of the shipped public holidays keeps a list of his own: new rules
    // would come unasked.
    int known = 0;
    int kept = 0;
    for (const THoliday &sh : shippedRules) {
        if (sh.HView != hvHoliday || info.value(sh.Key).Added > dataVersion)
            continue;
        ++known;
        if (std::any_of(rules.begin(), rules.end(), [&](const THoliday &h) { return h.Key == sh.Key; }))
            ++kept;
    }
    const bool takesNew = known > 0 && 2 * kept >= known;
    // The Bundesland as the user's checks show it, before anything changes.
    const QString state = MatchingFederalState(rules);
    const auto activeFor = [&](const THoliday &h, bool otherwise) {
        const QStringList codes = StateCodesOf(h);
        if (codes.isEmpty())
            return otherwise;
        return !state.isEmpty() && codes.contains(state);
    };
    const auto onOff = [](bool active) {
        return active ? QStringLiteral("eingeschaltet") : QStringLiteral("ausgeschaltet");
    };

    QHash<QString, int> byKey;
    const auto indexKeys = [&] {
        byKey.clear();
        for (int i = 0; i < rules.size(); ++i)
            if (!rules[i].Key.isEmpty() && !byKey.contains(rules[i].Key))
                byKey.insert(rules[i].Key, i);
    };
    indexKeys();

    for (int k = 0; k < shippedRules.size(); ++k) {
        const THoliday &s = shippedRules[k];
        const auto it = byKey.constFind(s.Key);
        if (it == byKey.constEnd()) {
            if (info.value(s.Key).Added <= dataVersion || !takesNew)
                continue;  // the user had it and deleted it
            // A rule the user made alike is taken as this one.
            const auto same = std::find_if(rules.begin(), rules.end(), [&](const THoliday &u) {
                return u.Key.isEmpty() && THolidayCalendar::IsDuplicate(u, s);
            });
            if (same != rules.end()) {
                same->Key = s.Key;
                same->Origin = THolidayCalendar::ShippedOrigin(s);
                continue;
            }
            THoliday added = s;
            added.Active = activeFor(s, s.Active);
            added.Origin = THolidayCalendar::ShippedOrigin(s);
            // In the shipped order, which is the priority of rules covering the same day: before
            // the user's copy of the next shipped rule, else after the user's last rule.
            int at = -1;
            for (int j = k + 1; j < shippedRules.size() && at < 0; ++j)
                at = byKey.value(shippedRules[j].Key, -1);
            if (at < 0)
                at = rules.size();
            rules.insert(at, added);
            indexKeys();
            changes << QStringLiteral("Neu: %1 (%2), %3").arg(s.Name, YearsPart(s), onOff(added.Active));
            continue;
        }
        THoliday &u = rules[*it];
        const TOrigin o = ParseOrigin(u.Origin);
        if (!o.Valid) {
            // Without the definition it came from, every difference counts as the user's.
            u.Origin = THolidayCalendar::ShippedOrigin(s);
            continue;
        }
        const QString before = u.Name;
        if (u.Name == o.Name && s.Name != o.Name) {
            const QStringList oldCodes = StateCodesOf(u);
            u.Name = s.Name;
            const QStringList newCodes = StateCodesOf(u);
            QString line = QStringLiteral("Umbenannt: „%1“ heißt jetzt „%2“").arg(before, s.Name);
            if (oldCodes != newCodes && !newCodes.isEmpty() && !state.isEmpty()) {
                const bool active = newCodes.contains(state);
                if (active != u.Active)
                    line += QStringLiteral(", ") + onOff(active);
                u.Active = active;
            }
            changes << line;
        }
        if (SameDays(u, o.Type, o.Mult, o.DayOrOffset) && !SameDays(u, s.HType, s.Mult, DayOrOffset(s))) {
            u.HType = s.HType;
            u.Mult = s.Mult;
            u.Day = 257;
            u.Offset = 0;
            SetDayOrOffset(u, DayOrOffset(s));
            changes << QStringLiteral("Neuer Tag: %1").arg(u.Name);
        }
        if (u.FromYear == o.FromYear && u.ToYear == o.ToYear && (u.FromYear != s.FromYear || u.ToYear != s.ToYear)) {
            u.FromYear = s.FromYear;
            u.ToYear = s.ToYear;
            changes << QStringLiteral("Gilt jetzt %1: %2").arg(YearsPart(u), u.Name);
        }
        u.Origin = THolidayCalendar::ShippedOrigin(s);
    }
    dataVersion = shippedVersion;
    return changes;
}

QStringList MergeShippedRules(THolidayCalendar &calendar, const QString &shippedFile)
{
    THolidayList rules = calendar.Holidays();
    int version = calendar.DataVersion();
    const QStringList changes = MergeShippedRules(rules, version, TIniFile(shippedFile));
    if (version != calendar.DataVersion()) {
        calendar.AssignHolidayList(rules);
        calendar.SetDataVersion(version);
    }
    return changes;
}

QStringList MergeShippedRules(THolidayCalendar &calendar)
{
    return MergeShippedRules(calendar, paths::DataFile(QStringLiteral("Holidays.ini")));
}
