#include "cli/commands.h"

#include "astro/yearevents.h"
#include "calendar/federalstates.h"
#include "calendar/icalimport.h"
#include "calendar/rulefile.h"
#include "calendar/yearlist.h"
#include "platform/germanlocale.h"
#include "cli/cliargs.h"
#include "cli/ics.h"
#include "cli/landoption.h"
#include "platform/paths.h"
#include "platform/version.h"
#include "core/inilock.h"
#include "core/options.h"
#include "core/reminders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const QSet<QString> LocationOptions = {QStringLiteral("breite"), QStringLiteral("laenge"), QStringLiteral("zone"),
                                       QStringLiteral("sommerzeit"), QStringLiteral("zeitzone"), QStringLiteral("ort"), QStringLiteral("ini")};

// The calendar of the commands that list entries: the window's rules, with --land applied.
THolidayCalendar ListCalendar(const TCliArgs &a, int year)
{
    // Read once: its "Config" section and its rules.
    TIniFile ini(CliIniName(a));
    const TConfig config = CliConfig(ini, pvChecked);
    THolidayCalendar calendar(config.Pos, year);
    CliInitRules(calendar, ini, config);
    CliApplyLand(a, calendar);
    return calendar;
}

int Termine(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini"), QStringLiteral("land")}, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    THolidayCalendar calendar = ListCalendar(a, year);
    for (const TYearListItem &item : BuildYearList(calendar, year))
        out << TerminalText(item.Text) << '\n';
    return 0;
}

// What comes due today and in the next N days, in the words of the notifications, one line a
// day; nothing at all when nothing is due, so that a status bar shows nothing.
int Erinnerungen(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini"), QStringLiteral("tage")}, {});
    ExpectPositional(a, 0);
    int days = 0;
    if (const auto tage = a.Values.constFind(QStringLiteral("tage")); tage != a.Values.constEnd()) {
        bool ok = false;
        days = tage->trimmed().toInt(&ok);
        if (!ok || days < 0 || days > MaxRemindDays)
            throw ECliError(QStringLiteral("--tage erwartet eine Zahl von 0 bis %1: %2").arg(MaxRemindDays).arg(*tage));
    }
    const int64_t today = dt::WholeDays(dt::Today());
    TIniFile ini(CliIniName(a));
    const TConfig config = CliConfig(ini, pvChecked);
    THolidayCalendar calendar(config.Pos, dt::YearOf(double(today)));
    CliInitRules(calendar, ini, config);
    // Whatever the window has handed out already: a script asks what is due, not what is new.
    for (const TReminder &r : DueReminders(calendar, ReadReminderSettings(ini), today, today - MaxRemindDays - 1,
                                           today + days))
        out << ReminderText(r) << '\n';
    return 0;
}

// The year list as an iCalendar file, for one year or up to a hundred.
int Ics(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini"), QStringLiteral("land"), QStringLiteral("bis")}, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    int to = year;
    if (const auto bis = a.Values.constFind(QStringLiteral("bis")); bis != a.Values.constEnd()) {
        to = CliYear(*bis);
        if (to < year)
            throw ECliError(QStringLiteral("--bis darf nicht vor dem Jahr %1 liegen: %2").arg(year).arg(*bis));
        if (to - year >= 100)
            throw ECliError(QStringLiteral("Mit --bis umfasst die Ausgabe höchstens 100 Jahre: %1 bis %2").arg(year).arg(to));
    }
    THolidayCalendar calendar = ListCalendar(a, year);
    // A fixed time (SOURCE_DATE_EPOCH) makes the file reproducible.
    bool fixed = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&fixed);
    const QDateTime stamp = fixed ? QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC) : QDateTime::currentDateTimeUtc();
    WriteIcsCalendar(out, calendar, year, to, stamp);
    return 0;
}

// The group named by --gruppe: its caption, ignoring case, or its number 1 ... 4.
int GroupOption(const TCliArgs &a)
{
    const auto it = a.Values.constFind(QStringLiteral("gruppe"));
    if (it == a.Values.constEnd())
        return hvOther;
    for (int v = hvHoliday; v <= hvHidden; ++v)
        if (it->trimmed().compare(HolidayViewCaption(v), Qt::CaseInsensitive) == 0 || it->trimmed() == QString::number(v))
            return v;
    throw ECliError(QStringLiteral("Unbekannte Gruppe: %1 (Feiertag, Sonstiger Termin, Privater Termin oder "
                                   "Versteckter Termin)").arg(*it));
}

// The program INI file for a command that changes it: refused while a window runs on it, which
// would write its own rules over the change when it closes.
void LockIni(TIniLock &lock, const QString &iniName)
{
    if (lock.TryLock() == TIniLock::lrInUse)
        throw ECliError(QStringLiteral("Auf „%1“ läuft gerade das Tarnevik-Fenster; die Datei bleibt unverändert. "
                                       "Im Fenster importieren (tarnevik DATEI.ics) oder das Fenster erst schließen.")
                            .arg(iniName));
}

// An iCalendar file's events as rules of the program INI file; the same events imported again
// replace what they brought.
int Importieren(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini"), QStringLiteral("gruppe")}, {});
    ExpectPositional(a, 1);
    TIcsOptions options;
    options.View = GroupOption(a);
    const QString iniName = CliIniName(a);
    TIniLock lock(iniName);
    LockIni(lock, iniName);
    const TIcsRead read = ReadIcsFile(a.Positional[0], options);
    if (!read.Error.isEmpty())
        throw ECliError(IcsImportReport(read, {}));
    TIniFile ini(iniName);
    const TConfig config = CliConfig(ini, pvChecked);
    THolidayCalendar calendar(config.Pos, dt::YearOf(dt::Today()));
    QString error;
    if (!rulefile::InitData(calendar, ini, false, false, hvHoliday, &error))
        throw ECliError(error);
    const TIcsImportCount count = ApplyIcsImport(calendar, read);
    rulefile::WriteRules(ini, calendar.Holidays(), calendar.DataVersion());
    if (!ini.UpdateFile())
        throw ECliError(QStringLiteral("„%1“ konnte nicht geschrieben werden: %2").arg(iniName, ini.ErrorString()));
    out << IcsImportReport(read, count) << '\n';
    return 0;
}

// The location of the astronomy commands: the "Config" section, then the options.
TPosInfo Place(const TCliArgs &a)
{
    // Out-of-range values are refused by CliPosInfo, with the value in the message.
    return CliPosInfo(a, CliConfig(TIniFile(CliIniName(a)), pvAsStored));
}

QString Moment(TDateTime t)
{
    return loc::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), t);
}

// A value with a fixed number of decimals, one per kind of quantity, and its unit.
QString Fixed(double v, int decimals, const char *unit = "")
{
    return QString::number(v, 'f', decimals) + QString::fromUtf8(unit);
}

QString Degrees(double v)
{
    return Fixed(v, 2, "°");
}

// Days since the last new moon before the moment, from the principal phases of its year and
// the year before; the mean month from the elongation where no earlier new moon is known.
double MoonAgeDays(const TPosInfo &pos, TDateTime moment, double elongation)
{
    const int year = dt::DecodeDate(moment).Year;
    double last = qQNaN();
    for (int y = std::max(dt::MinYear, year - 1); y <= year; ++y) {
        astro::TMoonCycles cycles;
        astro::ComputeMoonCycles(pos, uint16_t(y), cycles);
        for (const astro::TMoonCycle &c : cycles)
            if (c.Phase == astro::lpNewMoon && c.MTime <= moment)
                last = c.MTime;
    }
    constexpr double SynodicMonth = 29.530589;
    return std::isnan(last) ? elongation / 360 * SynodicMonth : moment - last;
}

int Tag(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, LocationOptions, {QStringLiteral("alle")});
    ExpectPositional(a, 1);
    const TDateTime date = CliDate(a.Positional[0]);
    const TPosInfo pos = Place(a);
    if (!a.Flags.contains(QStringLiteral("alle"))) {
        QString sun, moon;
        uint8_t sign = 0;
        astro::TLunarPhase phase = astro::lpNewMoon;
        astro::DaySummary(pos, sun, moon, date, sign, phase);
        out << "Sonne: " << sun << '\n'
            << "Mond: " << moon << '\n'
            << "Mondphase: " << astro::LunarPhaseName(phase) << '\n'
            << "Sternzeichen: " << astro::StarSignName(sign) << '\n';
        return 0;
    }
    astro::TDayAstroData d;
    astro::ComputeDayData(astro::DayZone(pos, date), d, pos.Latitude, pos.Longitude, 0, date + 0.5, qQNaN());
    const auto time = [](double h) { return astro::HoursToText(true, h); };
    // Sidereal time and right ascension are hours of angle: to the second.
    const auto hours = [](double h) { return astro::HoursToText(false, h); };
    const auto km = [](double v) { return Fixed(v, 0, " km"); };
    const auto arcmin = [](double v) { return Fixed(v, 2, "′"); };
    // German keys, in ASCII like the options, so that scripts can match them in any locale;
    // numbers with a decimal point for the same reason.
    const QList<QPair<const char *, QString>> fields = {
        {"Breite", Degrees(d.Latitude)}, {"Laenge", Degrees(d.Longitude)},
        {"Zeitpunkt", loc::FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), d.DateTime)},
        {"Zone", QString::number(d.Zone) + QStringLiteral(" h")},
        {"DeltaT", Fixed(d.DeltaT, 1, " s")}, {"JulianischesDatum", Fixed(d.JD, 5)},
        {"SternzeitGreenwich", hours(d.GMST)}, {"SternzeitOrt", hours(d.LMST)},
        {"Zeitgleichung", Fixed(d.EquationOfTime, 2, " min")},
        {"SonneAbstand", km(d.SunDistance)}, {"SonneAbstandOrt", km(d.SunTopoDistance)},
        {"SonneLaenge", Degrees(d.SunLon)}, {"SonneRektaszension", hours(d.SunRA)},
        {"SonneDeklination", Degrees(d.SunDec)}, {"SonneAzimut", Degrees(d.SunAz)},
        {"SonneHoehe", Degrees(d.SunAlt)}, {"SonneDurchmesser", arcmin(d.SunDiameter)},
        {"AstronomischeDaemmerungMorgens", time(d.AstroDawn)}, {"NautischeDaemmerungMorgens", time(d.NauticalDawn)},
        {"BuergerlicheDaemmerungMorgens", time(d.CivilDawn)}, {"Sonnenaufgang", time(d.SunRise)},
        {"SonneHoechststand", time(d.SunTransit)}, {"Sonnenuntergang", time(d.SunSet)},
        {"BuergerlicheDaemmerungAbends", time(d.CivilDusk)}, {"NautischeDaemmerungAbends", time(d.NauticalDusk)},
        {"AstronomischeDaemmerungAbends", time(d.AstroDusk)}, {"SonneSternzeichen", astro::StarSignName(d.SunSign)},
        {"MondAbstand", km(d.MoonDistance)}, {"MondAbstandOrt", km(d.MoonTopoDistance)},
        {"MondLaenge", Degrees(d.MoonLon)}, {"MondBreite", Degrees(d.MoonLat)}, {"MondRektaszension", hours(d.MoonRA)},
        {"MondDeklination", Degrees(d.MoonDec)}, {"MondAzimut", Degrees(d.MoonAz)}, {"MondHoehe", Degrees(d.MoonAlt)},
        {"MondDurchmesser", arcmin(d.MoonDiameter)}, {"Mondaufgang", time(d.MoonRise)},
        {"MondHoechststand", time(d.MoonTransit)}, {"Monduntergang", time(d.MoonSet)},
        {"MondBeleuchtung", Fixed(d.MoonIllumination * 100, 1, " %")},
        {"MondAlter", Fixed(MoonAgeDays(pos, d.DateTime, d.MoonAge), 1, " d")},
        {"Mondphase", astro::LunarPhaseName(d.MoonPhase)}, {"MondSternzeichen", astro::StarSignName(d.MoonSign)},
    };
    for (const auto &[name, value] : fields)
        out << name << '=' << value << '\n';
    return 0;
}

int Jahreszeiten(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, LocationOptions, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    astro::TSeasonDates dates{};
    astro::ComputeSeasonStarts(Place(a), uint16_t(year), dates);
    for (int i = 0; i < 4; ++i)
        out << astro::SeasonName(i) << ": " << Moment(dates[i]) << '\n';
    return 0;
}

int Mondphasen(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, LocationOptions, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    astro::TMoonCycles cycles;
    astro::ComputeMoonCycles(Place(a), uint16_t(year), cycles);
    for (const astro::TMoonCycle &c : cycles)
        out << Moment(c.MTime) << ' ' << astro::LunarPhaseName(c.Phase) << '\n';
    return 0;
}

int Almanach(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, LocationOptions, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    const TPosInfo pos = Place(a);
    const double first = double(dt::DaySerial(year, 1, 1));
    for (int i = 0; i < dt::DaysInYear(year); ++i) {
        const TDateTime date = first + i;
        astro::TDayAstroData d;
        astro::ComputeDayData(astro::DayZone(pos, date), d, pos.Latitude, pos.Longitude, 0, date, qQNaN());
        out << loc::FormatShortDate(date);
        for (const double h : {d.SunRise, d.SunTransit, d.SunSet, d.MoonRise, d.MoonTransit, d.MoonSet})
            out << ' ' << astro::DayTimeText(h, pos, date);
        out << ' ' << astro::LunarPhaseName(d.MoonPhase) << '\n';
    }
    return 0;
}

const TCliCommand Commands[] = {
    {"termine", Termine},
    {"erinnerungen", Erinnerungen},
    {"ics", Ics},
    {"tag", Tag},
    {"jahreszeiten", Jahreszeiten},
    {"mondphasen", Mondphasen},
    {"almanach", Almanach},
    {"importieren", Importieren},
};

}  // namespace

QString CliUsage()
{
    return QStringLiteral(
        "Aufruf: tarnevik-cli BEFEHL ...\n"
        "  termine JAHR [--land KÜRZEL] [--ini DATEI]\n"
        "                                     Feiertage und Termine eines Jahres, mit --land die\n"
        "                                     Feiertage eines Bundeslandes (BY, NW, ...)\n"
        "  erinnerungen [--tage N] [--ini DATEI]\n"
        "                                     woran heute und in den nächsten N Tagen (0 bis 365)\n"
        "                                     erinnert wird, je Tag eine Zeile: „Morgen: Neujahr“\n"
        "  ics JAHR [--land KÜRZEL] [--bis JAHR] [--ini DATEI]\n"
        "                                     Feiertage und Termine als iCalendar-Datei\n"
        "  tag DATUM [--alle] [ORT]           Sonne, Mond, Mondphase und Sternzeichen eines Tages\n"
        "  jahreszeiten JAHR [ORT]            Beginn der vier Jahreszeiten\n"
        "  mondphasen JAHR [ORT]              Hauptmondphasen eines Jahres\n"
        "  almanach JAHR [ORT]                Auf-, Untergang und Höchststand von Sonne und Mond je Tag\n"
        "  importieren DATEI.ics [--gruppe NAME] [--ini DATEI]\n"
        "                                     Termine einer iCalendar-Datei übernehmen (Gruppe:\n"
        "                                     Feiertag, Sonstiger Termin, Privater Termin, Versteckter Termin)\n"
        "  drucken JAHR --pdf DATEI [--layout 0..3] [--ini DATEI]\n"
        "                                     Jahreskalender als PDF (Layout 0: 12, 1: 6, 2: 2, 3: 1 Monat pro Seite)\n"
        "  veroeffentlichen [--url ADRESSE] [--benutzer NAME] [--passwort-stdin] [--passwort-speichern]\n"
        "                   [--pruefen] [--ini DATEI]\n"
        "                                     Feiertage und Termine im CalDAV-Kalender veröffentlichen\n"
        "  abonnieren ADRESSE [--name NAME] [--ini DATEI]\n"
        "                                     einen Kalender abonnieren (https://, http://, webcal://)\n"
        "  abonnieren --entfernen NAME|ADRESSE [--ini DATEI]\n"
        "                                     ein Abonnement und seine zwischengespeicherte Kopie entfernen\n"
        "ORT: --breite GRAD --laenge GRAD --zeitzone ZONE --ort NAME [--ini DATEI]\n"
        "     ZONE eine Zeitzone der Zeitzonendatenbank (Europe/Berlin), statt ihrer die Uhr von Hand:\n"
        "     --zone STUNDEN --sommerzeit ja|nein (EU-Regel)\n"
        "DATUM: TT.MM.JJJJ oder JJJJ-MM-TT");
}

QString CliUsageHint()
{
    return QStringLiteral("Aufruf: tarnevik-cli BEFEHL ... – alle Befehle und Optionen zeigt „tarnevik-cli --help“.");
}

QString CliHelp()
{
    return QStringLiteral(
        "tarnevik-cli: Feiertage, Termine und Sonnen- und Mondzeiten von Tarnevik ohne Fenster.\n"
        "Ort, Optionen und eigene Termine kommen aus ~/.config/tarnevik.ini, mit --ini aus einer\n"
        "anderen Programmdatei (ein relativer Name gilt im aktuellen Ordner).\n\n")
        + CliUsage() + QStringLiteral(
        "\n\n"
        "Allgemein:\n"
        "  -h, --help                         diese Hilfe zeigen und beenden\n"
        "  --version                          Version und Lizenz zeigen und beenden\n"
        "\n"
        "Rückgabewert: 0 bei Erfolg, 1 wenn die Ausgabe nicht geschrieben werden konnte oder der\n"
        "CalDAV-Server nicht wie erwartet antwortete, 2 bei einer falschen Angabe (die Meldung\n"
        "steht auf der Standardfehlerausgabe).\n");
}

int RunCliCommand(const QStringList &args, QTextStream &out, std::span<const TCliCommand> more)
{
    // "--" ends the options, as for every command-line tool.
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    switch (FindInfoRequest(end < 0 ? args : args.first(end))) {
    case irHelp:
        out << CliHelp();
        return 0;
    case irVersion:
        out << VersionText(QStringLiteral("tarnevik-cli"));
        return 0;
    case irNone:
        break;
    }
    if (args.isEmpty())
        throw ECliError(QStringLiteral("Kein Befehl angegeben."));
    for (const std::span<const TCliCommand> list : {std::span<const TCliCommand>(Commands), more})
        for (const TCliCommand &c : list)
            if (args[0] == QLatin1String(c.Name))
                return c.Run(args, out);
    throw ECliError(QStringLiteral("Unbekannter Befehl: %1").arg(args[0]));
}

int CliMain(std::span<const TCliCommand> more)
{
    // Qt's own texts in the messages (a file's error) in German, as in the window.
    InstallQtGermanTranslation(QCoreApplication::instance());
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        const int rc = RunCliCommand(args, out, more);
        out.flush();
        // A full disk or a closed pipe must not pass for a complete answer.
        if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
            err << "Die Ausgabe konnte nicht vollständig geschrieben werden.\n";
            return 1;
        }
        return rc;
    } catch (const ECliError &e) {
        out.flush();
        // The fault, and where the whole usage is: it would bury the message.
        err << TerminalText(QString::fromStdString(e.what())) << '\n' << CliUsageHint() << '\n';
        return 2;
    }
}

int ExecHelperProgram(const TCliHelper &helper, char *argv[])
{
    const char *Helper = helper.Program;
    // No Qt application exists yet: the executable's folder from the kernel.
    QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (self.isEmpty())
        self = QFileInfo(QFile::decodeName(argv[0])).absoluteFilePath();
    const QString dir = QFileInfo(self).absolutePath();
    const QStringList candidates = {
        dir + u'/' + QLatin1String(Helper),
        QDir::cleanPath(dir + u'/' + QStringLiteral(TARNEVIK_HELPER_FROM_BIN) + u'/' + QLatin1String(Helper)),
        QStringLiteral(TARNEVIK_HELPER_INSTALL_DIR "/") + QLatin1String(Helper),
    };
    for (const QString &c : candidates) {
        const QByteArray path = QFile::encodeName(c);
        if (::access(path.constData(), X_OK) != 0)
            continue;
        argv[0] = const_cast<char *>(path.constData());
        ::execv(path.constData(), argv);
        const int e = errno;
        const char *reason = e == EACCES ? "keine Berechtigung"
            : e == ENOEXEC               ? "kein ausführbares Programm"
            : e == ENOMEM                ? "zu wenig Speicher"
                                         : "Systemfehler";
        std::fprintf(stderr, "%s „%s“ konnte nicht gestartet werden: %s (%d).\n", helper.Title,
                     path.constData(), reason, e);
        return 1;
    }
    std::fprintf(stderr, "%s „%s“ fehlt; gesucht in:\n", helper.Title, Helper);
    for (const QString &c : candidates)
        std::fprintf(stderr, "  %s\n", QFile::encodeName(c).constData());
    return 1;
}
