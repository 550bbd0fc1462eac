/*
 * Merges a newer shipped rule file into a user's holiday rules and returns German lines about the
 * changes. The key joins a user's rule to its shipped rule. The stored origin is the common base
 * that shows which side changed a name, day or year. Control runs from reading the shipped data
 * through dropping retired rules and tying unkeyed ones to updating kept rules and adding new
 * ones. These steps edit one list in place, and all of them must see the data version from before
 * the merge, so it is raised last.
 */
#include "calendar/shippedmerge.h"

#include "calendar/federalstates.h"
#include "calendar/rulefile.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QHash>
#include <algorithm>

namespace {

// The parts of rulefile::ShippedOrigin.
struct TOrigin {
    bool Valid = false;
    int Type = 0;
    int Mult = 0;
    int DayOrOffset = 0;
    int FromYear = 0;
    int ToYear = 0;
    QString Name;
};

// Splits at the first five bars and takes the rest as the name, which may hold bars itself:
// "1|0|257|0|0|A|B" gives type 1, extent 0, day 257, no years and the name "A|B". Some fields may
// be filled even when Valid is false, so callers test Valid first.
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
    // A failed toInt gives 0, which would pass for a real value such as "no year", so one
    // unreadable number makes the whole origin invalid.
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

// The kind chooses the field, so HType must hold its final value before this is called.
void SetDayOrOffset(THoliday &h, int value)
{
    if (UsesDay(h.HType))
        h.Day = value;
    else
        h.Offset = value;
}

// Years are left out on purpose of the comparison: UpdateKeptRules and RetireRules test them
// separately from the days.
bool SameDays(const THoliday &h, int type, int mult, int dayOrOffset)
{
    return h.HType == type && h.Mult == mult && DayOrOffset(h) == dayOrOffset;
}

bool SameDays(const THoliday &a, const THoliday &b)
{
    return SameDays(a, b.HType, b.Mult, DayOrOffset(b));
}

// "nur 2017" rather than a bare year, which would read as a first year.
QString YearsPart(const THoliday &h)
{
    const QString years = RuleYearsText(h);
    if (years.isEmpty())
        return QStringLiteral("in jedem Jahr");
    if (h.FromYear > 0 && h.FromYear == h.ToYear)
        return QStringLiteral("nur ") + years;
    return years;
}

QString OnOff(bool active)
{
    return active ? QStringLiteral("eingeschaltet") : QStringLiteral("ausgeschaltet");
}

// The name a shipped rule had in the file before keys.
QString OldName(const THoliday &s, const shipped_merge::TShippedData &shipped)
{
    // A key without an entry yields a default TShippedInfo, whose empty former name leads to the
    // present one.
    const QString former = shipped.Info.value(s.Key).FormerName;
    return former.isEmpty() ? s.Name : former;
}

// The origin is written as the old file had it, with the former name and no years. UpdateKeptRules
// then sees what the shipped rule gained since: if it now starts in 2018, a user's rule with year
// 0 matches the origin and takes 2018 over.
void Adopt(THoliday &rule, const THoliday &s, const shipped_merge::TShippedData &shipped)
{
    THoliday old = s;
    old.Name = OldName(s, shipped);
    old.FromYear = 0;
    old.ToYear = 0;
    rule.Key = s.Key;
    rule.Origin = rulefile::ShippedOrigin(old);
}

// Of several rules with one key the first wins, and the later ones are not reached through this
// map. The positions hold only until a rule is inserted or removed.
QHash<QString, int> IndexOfKeys(const THolidayList &rules)
{
    QHash<QString, int> byKey;
    for (int i = 0; i < rules.size(); ++i)
        if (!rules[i].Key.isEmpty() && !byKey.contains(rules[i].Key))
            byKey.insert(rules[i].Key, i);
    return byKey;
}

// Whether a new or renamed rule is on for the user's Bundesland; otherwise where the
// Bundesland does not decide it.
bool ActiveFor(const THoliday &h, const QString &state, bool otherwise)
{
    bool active = false;
    return ChosenWithState(h, state, &active) ? active : otherwise;
}

}  // namespace

namespace shipped_merge {

TShippedData ReadShipped(const TIniFile &shipped)
{
    TShippedData data;
    data.Version = rulefile::DataVersion(shipped);
    for (const THoliday &h : rulefile::ReadShippedRules(shipped))
        if (!h.Key.isEmpty())
            data.Rules.push_back(h);
    // A second pass over the raw sections, because THoliday carries neither the version that added
    // a rule nor its former name.
    for (const QString &section : shipped.ReadSections()) {
        if (rulefile::SectionIndex(section) < 0)
            continue;
        const QString key = shipped.ReadString(section, rulekey::Key, QString()).trimmed();
        if (!key.isEmpty() && !data.Info.contains(key))
            data.Info.insert(key, TShippedInfo{std::max(0, shipped.ReadInteger(section, rulekey::Added, 0)),
                                               shipped.ReadString(section, rulekey::FormerName, QString())});
    }
    return data;
}

// Works in two passes: first by name and days, then by position for rules the user may have
// renamed. No rule is inserted or removed here, so the positions in at and taken stay valid
// throughout.
void AdoptUnkeyedRules(THolidayList &rules, const TShippedData &shipped)
{
    const THolidayList &ship = shipped.Rules;
    // at[k]: the user's rule taken for shipped rule k, -1 for none.
    QVector<int> at(ship.size(), -1);
    // Keeps one user's rule from being tied to two shipped rules; rules that already have a key
    // count as taken from the start.
    QVector<bool> taken(rules.size(), false);
    const QHash<QString, int> byKey = IndexOfKeys(rules);
    for (int i = 0; i < rules.size(); ++i)
        taken[i] = !rules[i].Key.isEmpty();
    // old counts the shipped rules the list could have started with, found those tied to it. With
    // 10 old ones, 5 found let the second pass run, while 4 do not.
    int old = 0;
    int found = 0;
    for (int k = 0; k < ship.size(); ++k) {
        const THoliday &s = ship[k];
        if (shipped.Info.value(s.Key).Added > 0)
            continue;  // not in the file the user's rules came from
        ++old;
        at[k] = byKey.value(s.Key, -1);
        const QString oldName = OldName(s, shipped);
        for (int i = 0; i < rules.size() && at[k] < 0; ++i) {
            if (taken[i] || rules[i].Name.compare(oldName, Qt::CaseInsensitive) != 0 || !SameDays(rules[i], s))
                continue;
            Adopt(rules[i], s, shipped);
            taken[i] = true;
            at[k] = i;
        }
        if (at[k] >= 0)
            ++found;
    }
    // A renamed rule is known only by its days, which an own rule may share: it is taken as
    // renamed only in a list that still is the old shipped one for the most part, where it
    // stands between the rules found for the shipped rule's neighbours, and where no other rule
    // could be meant.
    if (old == 0 || 2 * found < old)
        return;
    // A rule that still bears a shipped rule's old name was not renamed, so it cannot be a
    // candidate for another shipped rule with the same days.
    const auto shippedName = [&](const QString &name) {
        return std::any_of(ship.begin(), ship.end(), [&](const THoliday &o) {
            return name.compare(OldName(o, shipped), Qt::CaseInsensitive) == 0;
        });
    };
    for (int k = 0; k < ship.size(); ++k) {
        const THoliday &s = ship[k];
        if (at[k] >= 0 || shipped.Info.value(s.Key).Added > 0)
            continue;
        // The nearest tied neighbours bound the search: with before 3 and after 7, positions 4 to
        // 6 are looked at. If the user reordered the list so that after is not beyond before, the
        // range is empty and nothing is tied.
        int before = -1;
        for (int j = k - 1; j >= 0 && before < 0; --j)
            before = at[j];
        int after = -1;
        for (int j = k + 1; j < ship.size() && after < 0; ++j)
            after = at[j];
        if (after < 0)
            after = rules.size();
        int candidate = -1;
        int candidates = 0;
        for (int i = before + 1; i < after; ++i) {
            if (taken[i] || rules[i].HView != s.HView || !SameDays(rules[i], s) || shippedName(rules[i].Name))
                continue;
            candidate = i;
            ++candidates;
        }
        if (candidates != 1)
            continue;
        Adopt(rules[candidate], s, shipped);
        taken[candidate] = true;
        // Recorded so that this tie also narrows the range for the shipped rules that follow.
        at[k] = candidate;
    }
}

// Counts keys, so unkeyed rules must have been adopted first. With 9 known public holidays, 5 kept
// are enough (10 >= 9) and 4 are not (8 < 9); with none known the answer is no.
bool TakesNewRules(const THolidayList &rules, const TShippedData &shipped, int dataVersion)
{
    const QHash<QString, int> byKey = IndexOfKeys(rules);
    int known = 0;
    int kept = 0;
    for (const THoliday &s : shipped.Rules) {
        if (s.HView != hvHoliday || shipped.Info.value(s.Key).Added > dataVersion)
            continue;
        ++known;
        if (byKey.contains(s.Key))
            ++kept;
    }
    return known > 0 && 2 * kept >= known;
}

// Name, days and years are each compared on their own among the user's rule, its origin and the
// shipped rule, so a user's change to one does not hold back the others. If origin and user have
// no last year and the shipped rule now ends in 2017, 2017 is taken; a user's own 2015 stays.
QStringList UpdateKeptRules(THolidayList &rules, const TShippedData &shipped, const QString &state)
{
    QStringList changes;
    const QHash<QString, int> byKey = IndexOfKeys(rules);
    for (const THoliday &s : shipped.Rules) {
        const auto it = byKey.constFind(s.Key);
        if (it == byKey.constEnd())
            continue;
        THoliday &u = rules[*it];
        const TOrigin o = ParseOrigin(u.Origin);
        if (!o.Valid) {
            // Without the definition it came from, every difference counts as the user's.
            u.Origin = rulefile::ShippedOrigin(s);
            continue;
        }
        // The user's own name stays, also when the shipped one changes.
        const QString before = u.Name;
        if (u.Name == o.Name && s.Name != o.Name) {
            // Read before and after the new name is set: nothing else changes in between, so a
            // difference in the codes comes from the name. Without a known state or any new codes,
            // the on/off choice stays.
            const QStringList oldCodes = StateCodesOf(u);
            u.Name = s.Name;
            const QStringList newCodes = StateCodesOf(u);
            QString line = QStringLiteral("Umbenannt: „%1“ heißt jetzt „%2“").arg(before, s.Name);
            if (oldCodes != newCodes && !newCodes.isEmpty() && !state.isEmpty()) {
                const bool active = newCodes.contains(state);
                if (active != u.Active)
                    line += QStringLiteral(", ") + OnOff(active);
                u.Active = active;
            }
            changes << line;
        }
        if (SameDays(u, o.Type, o.Mult, o.DayOrOffset) && !SameDays(u, s)) {
            u.HType = s.HType;
            u.Mult = s.Mult;
            // Both fields are reset first, because the new kind may use the other one and would
            // leave the old value behind.
            u.Day = rulekey::DefaultDay;
            u.Offset = 0;
            SetDayOrOffset(u, DayOrOffset(s));
            changes << QStringLiteral("Neuer Tag: %1").arg(u.Name);
        }
        // The years count as a pair: a user who changed just one of them keeps both.
        if (u.FromYear == o.FromYear && u.ToYear == o.ToYear && (u.FromYear != s.FromYear || u.ToYear != s.ToYear)) {
            u.FromYear = s.FromYear;
            u.ToYear = s.ToYear;
            changes << QStringLiteral("Gilt jetzt %1: %2").arg(YearsPart(u), u.Name);
        }
        // Moves the base forward even where the user's values stayed, so that the next merge
        // compares with this definition.
        u.Origin = rulefile::ShippedOrigin(s);
    }
    return changes;
}

QStringList AddNewRules(THolidayList &rules, const TShippedData &shipped, int dataVersion, const QString &state)
{
    QStringList changes;
    QHash<QString, int> byKey = IndexOfKeys(rules);
    const THolidayList &ship = shipped.Rules;
    for (int k = 0; k < ship.size(); ++k) {
        const THoliday &s = ship[k];
        // With data version 3, a missing rule added in version 3 was deleted by the user, while
        // one added in version 4 is new.
        if (byKey.contains(s.Key) || shipped.Info.value(s.Key).Added <= dataVersion)
            continue;  // kept, or the user had it and deleted it
        // A rule the user made alike is taken as this one.
        const auto same = std::find_if(rules.begin(), rules.end(), [&](const THoliday &u) {
            return u.Key.isEmpty() && rulefile::IsDuplicate(u, s);
        });
        // Just key and origin are set; the user's on/off choice and reminder stay, and no change
        // is reported.
        if (same != rules.end()) {
            same->Key = s.Key;
            same->Origin = rulefile::ShippedOrigin(s);
            byKey = IndexOfKeys(rules);
            continue;
        }
        THoliday added = s;
        added.Active = ActiveFor(s, state, s.Active);
        added.Origin = rulefile::ShippedOrigin(s);
        // In the shipped order, which is the priority of rules covering the same day: before
        // the user's copy of the next shipped rule, else after the user's last rule.
        int at = -1;
        // For shipped A, B1, B2, C and a list A, C, B1 goes in at position 1. C then stands at 2,
        // where B2 goes in, giving A, B1, B2, C. This needs the key map rebuilt after each
        // insertion, since later positions shift.
        for (int j = k + 1; j < ship.size() && at < 0; ++j)
            at = byKey.value(ship[j].Key, -1);
        if (at < 0)
            at = rules.size();
        rules.insert(at, added);
        byKey = IndexOfKeys(rules);
        changes << QStringLiteral("Neu: %1, %2, %3").arg(s.Name, YearsPart(s), OnOff(added.Active));
    }
    return changes;
}

QStringList RetireRules(THolidayList &rules, int dataVersion, const TIniFile &shipped)
{
    QStringList changes;
    const QString section = rulekey::Retired;
    for (const QString &key : shipped.ReadSection(section)) {
        const QString value = shipped.ReadString(section, key, QString());
        const qsizetype bar = value.indexOf(u'|');
        bool ok = false;
        // A value such as "3|1|0|257|0|0|Name" holds the retiring version 3 before the first bar
        // and the definition after it. Without a bar, left returns the whole text, and the test
        // below drops the entry.
        const int version = value.left(bar).toInt(&ok);
        const TOrigin o = ParseOrigin(value.mid(bar + 1));
        if (bar < 0 || !ok || version <= dataVersion || !o.Valid)
            continue;
        // Runs backwards so that a removal does not shift the positions still to be visited.
        for (qsizetype i = rules.size() - 1; i >= 0; --i) {
            THoliday &h = rules[i];
            const bool sameDays = h.Name == o.Name && SameDays(h, o.Type, o.Mult, o.DayOrOffset);
            const bool keyed = !h.Key.isEmpty() && h.Key.compare(key.trimmed(), Qt::CaseInsensitive) == 0;
            // Before keys existed the definition itself tells the rule (years came with the keys).
            const bool unkeyed = dataVersion <= 0 && h.Key.isEmpty() && sameDays;
            if (!keyed && !unkeyed)
                continue;
            // A keyed rule must also match in its years to be removed. Negative years count as 0,
            // as ShippedOrigin writes them.
            if (unkeyed || (sameDays && std::max(0, h.FromYear) == o.FromYear && std::max(0, h.ToYear) == o.ToYear)) {
                // The line is built before the removal, because h refers to the element being
                // removed.
                changes << QStringLiteral("Entfällt: %1 (%2), wird jetzt berechnet").arg(h.Name, YearsPart(h));
                rules.removeAt(i);
            } else {
                // Without a key IndexOfKeys passes over the rule, so UpdateKeptRules leaves it
                // alone.
                h.Key.clear();
                h.Origin.clear();
                changes << QStringLiteral("Bleibt als eigene Regel: %1").arg(h.Name);
            }
        }
    }
    return changes;
}

}  // namespace shipped_merge

QStringList MergeShippedRules(THolidayList &rules, int &dataVersion, const TIniFile &shippedFile)
{
    using namespace shipped_merge;
    const TShippedData shipped = ReadShipped(shippedFile);
    if (shipped.Version <= dataVersion)
        return {};
    // dataVersion stays as it was, so a later file with keys is still merged in full.
    if (shipped.Rules.isEmpty())
        return {};  // a file without keys cannot be merged; keep what the user has
    QStringList changes = RetireRules(rules, dataVersion, shippedFile);
    if (dataVersion <= 0)
        AdoptUnkeyedRules(rules, shipped);
    // Decided after the adoption, which supplies the keys it counts, and before new rules could
    // raise that count.
    const bool takesNew = TakesNewRules(rules, shipped, dataVersion);
    // The Bundesland as the user's checks show it, before anything changes.
    const QString state = MatchingFederalState(rules);
    changes += UpdateKeptRules(rules, shipped, state);
    if (takesNew)
        changes += AddNewRules(rules, shipped, dataVersion, state);
    dataVersion = shipped.Version;
    return changes;
}

QStringList MergeShippedRules(THolidayCalendar &calendar, const QString &shippedFile)
{
    THolidayList rules = calendar.Holidays();
    int version = calendar.DataVersion();
    const QStringList changes = MergeShippedRules(rules, version, TIniFile(shippedFile));
    // The version is tested rather than the changes: a merge may set only keys and origins, which
    // report no line but must still be stored.
    if (version != calendar.DataVersion()) {
        calendar.AssignHolidayList(std::move(rules));
        calendar.SetDataVersion(version);
    }
    return changes;
}

QStringList MergeShippedRules(THolidayCalendar &calendar)
{
    return MergeShippedRules(calendar, paths::DataFile(QStringLiteral("Holidays.ini")));
}
