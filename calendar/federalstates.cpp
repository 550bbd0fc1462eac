#include "calendar/federalstates.h"

#include <QRegularExpression>

namespace {

const TFederalState States[FederalStateCount] = {
    {"BW", "Baden-Württemberg"}, {"BY", "Bayern"},      {"BE", "Berlin"},
    {"BB", "Brandenburg"},       {"HB", "Bremen"},      {"HH", "Hamburg"},
    {"HE", "Hessen"},            {"MV", "Mecklenburg-Vorpommern"},
    {"NI", "Niedersachsen"},     {"NW", "Nordrhein-Westfalen"},
    {"RP", "Rheinland-Pfalz"},   {"SL", "Saarland"},    {"SN", "Sachsen"},
    {"ST", "Sachsen-Anhalt"},    {"SH", "Schleswig-Holstein"},
    {"TH", "Thüringen"},
};

bool IsStateCode(const QString &code)
{
    return FederalStateIndex(code) >= 0 && code == code.toUpper();
}

}  // namespace

const TFederalState *FederalStates()
{
    return States;
}

int FederalStateIndex(const QString &code)
{
    const QString upper = code.trimmed().toUpper();
    for (int i = 0; i < FederalStateCount; ++i)
        if (upper == QLatin1String(States[i].Code))
            return i;
    return -1;
}

namespace {

// The state codes of the name's trailing list and where that list's parenthesis stands.
QStringList TrailingStateCodes(const THoliday &holiday, qsizetype &start)
{
    if (holiday.HView != hvHoliday)
        return {};
    static const QRegularExpression tail(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch m = tail.match(holiday.Name);
    if (!m.hasMatch())
        return {};
    QStringList codes;
    for (const QString &part : m.captured(1).split(u',')) {
        const QString code = part.trimmed();
        if (!IsStateCode(code))
            return {};  // not a list of state codes, e.g. a town
        codes << code;
    }
    start = m.capturedStart(0);
    return codes;
}

}  // namespace

QStringList StateCodesOf(const THoliday &holiday)
{
    qsizetype start = 0;
    return TrailingStateCodes(holiday, start);
}

QString NameWithoutStateCodes(const THoliday &holiday)
{
    qsizetype start = 0;
    if (TrailingStateCodes(holiday, start).isEmpty())
        return holiday.Name;
    return holiday.Name.left(start).trimmed();
}

namespace {

// Local holidays of most of a state, by shipped key.
struct TMostOfState {
    const char *Key;
    const char *Code;
};
const TMostOfState MostOfState[] = {
    {"mariae-himmelfahrt-by", "BY"},
};

}  // namespace

bool ChosenWithState(const THoliday &holiday, const QString &code, bool *active)
{
    const QString wanted = code.trimmed().toUpper();
    const QStringList codes = StateCodesOf(holiday);
    if (!codes.isEmpty()) {
        *active = !wanted.isEmpty() && codes.contains(wanted);
        return true;
    }
    if (holiday.HView != hvHoliday || holiday.Key.isEmpty())
        return false;
    for (const TMostOfState &m : MostOfState)
        if (holiday.Key == QLatin1String(m.Key)) {
            *active = wanted == QLatin1String(m.Code);
            return true;
        }
    return false;
}

bool ApplyFederalState(THolidayList &list, const QString &code)
{
    if (!code.trimmed().isEmpty() && FederalStateIndex(code) < 0)
        return false;
    for (THoliday &h : list) {
        bool active = false;
        if (ChosenWithState(h, code, &active))
            h.Active = active;
    }
    return true;
}

QString MatchingFederalState(const THolidayList &list, const QString &preferred)
{
    bool anyActive = false;
    for (const THoliday &h : list) {
        bool active = false;
        if (h.Active && ChosenWithState(h, QString(), &active))
            anyActive = true;
    }
    if (!anyActive)
        return {};
    // A local holiday switched off says nothing: the user's community may not keep it.
    const auto fits = [&](const QString &code) {
        for (const THoliday &h : list) {
            bool active = false;
            if (!ChosenWithState(h, code, &active))
                continue;
            if (StateCodesOf(h).isEmpty() ? h.Active && !active : h.Active != active)
                return false;
        }
        return true;
    };
    const QString wanted = preferred.trimmed().toUpper();
    if (FederalStateIndex(wanted) >= 0 && fits(wanted))
        return wanted;
    for (int i = 0; i < FederalStateCount; ++i) {
        const QString code = QLatin1String(States[i].Code);
        if (fits(code))
            return code;
    }
    return {};
}
