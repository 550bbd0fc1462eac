#include "cli/commands.h"

#include "calendar/yearlist.h"
#include "cli/cliargs.h"
#include "platform/paths.h"

namespace {

const QSet<QString> LocationOptions = {QStringLiteral("breite"), QStringLiteral("laenge"), QStringLiteral("zone"),
                                       QStringLiteral("sommerzeit"), QStringLiteral("ort"), QStringLiteral("ini")};

void ExpectPositional(const TCliArgs &a, int n)
{
    if (a.Positional.size() != n)
        throw ECliError(QStringLiteral("Falsche Anzahl von Angaben für „%1“.").arg(a.Command));
}

int Termine(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini")}, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    const QString ini = CliIniName(a);
    const TConfig config = ReadConfig(ini, paths::ExecutableDir());
    THolidayCalendar calendar(config.Pos, year);
    calendar.InitData(ini, HasOption(config.Options, toSeasons), HasOption(config.Options, toMoonCycles), hvHoliday);
    for (const TYearListItem &item : BuildYearList(calendar, year))
        out << item.Text << '\n';
    return 0;
}

struct TCommand {
    const char *Name;
    int (*Run)(const QStringList &, QTextStream &);
};

const TCommand Commands[] = {
    {"termine", Termine},
};

}  // namespace

QString CliUsage()
{
    return QStringLiteral(
        "Aufruf: tarnevik-cli BEFEHL ...\n"
        "  termine JAHR [--ini DATEI]                 Feiertage und Termine eines Jahres");
}

int RunCliCommand(const QStringList &args, QTextStream &out)
{
    if (args.isEmpty())
        throw ECliError(QStringLiteral("Kein Befehl angegeben."));
    for (const TCommand &c : Commands)
        if (args[0] == QLatin1String(c.Name))
            return c.Run(args, out);
    throw ECliError(QStringLiteral("Unbekannter Befehl: %1").arg(args[0]));
}
