#include "cli/landoption.h"

#include "calendar/federalstates.h"

void CliApplyLand(const TCliArgs &args, THolidayCalendar &calendar)
{
    const auto it = args.Values.constFind(QStringLiteral("land"));
    if (it == args.Values.constEnd())
        return;
    THolidayList list = calendar.Holidays();
    if (!ApplyFederalState(list, *it)) {
        QStringList codes;
        for (int i = 0; i < FederalStateCount; ++i)
            codes << QString::fromLatin1(FederalStates()[i].Code);
        codes.sort();
        throw ECliError(QStringLiteral("Unbekanntes Bundesland: %1 (bekannt sind %2)").arg(*it, codes.join(QStringLiteral(", "))));
    }
    calendar.AssignHolidayList(list);
}
