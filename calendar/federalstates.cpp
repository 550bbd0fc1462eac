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

bool ApplyFederalState(THolidayList &list, const QString &code)
{
    const QString wanted = code.trimmed().toUpper();
    if (!wanted.isEmpty() && FederalStateIndex(wanted) < 0)
        return false;
    for (THoliday &h : list) {
        const QStringList codes = StateCodesOf(h);
        if (!codes.isEmpty())
            h.Active = !wanted.isEmpty() && codes.contains(wanted);
    }
    return true;
}

QString MatchingFederalState(const THolidayList &list)
{
    bool anyActive = false;
    for (const THoliday &h : list)
        if (h.Active && !StateCodesOf(h).isEmpty())
            anyActive = true;
    if (!anyActive)
        return {};
    for (int i = 0; i < FederalStateCount; ++i) {
        const QString code = QLatin1String(States[i].Code);
        bool fits = true;
        for (const THoliday &h : list) {
            const QStringList codes = StateCodesOf(h);
            if (!codes.isEmpty() && h.Active != codes.contains(code)) {
                fits = false;
                break;
            }
        }
        if (fits)
            return code;
    }
    return {};
}
