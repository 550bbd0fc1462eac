#include "print/printcommand.h"

#include "calendar/holidaycalendar.h"
#include "cli/cliargs.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "print/calendarprint.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

int Drucken(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("pdf"), QStringLiteral("layout"), QStringLiteral("ini")}, {});
    ExpectPositional(a, 1);
    const int year = CliYear(a.Positional[0]);
    const QString pdf = a.Values.value(QStringLiteral("pdf"));
    if (pdf.isEmpty())
        throw ECliError(QStringLiteral("„drucken“ braucht --pdf DATEI."));
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw ECliError(QStringLiteral("„drucken“ braucht eine Qt-Gui-Anwendung."));
    // Read once: its "Config" section, the preview's settings and the rules.
    TIniFile ini(CliIniName(a));
    const TConfig config = CliConfig(ini, pvChecked);
    // The preview reads its settings only from an existing file; otherwise its own defaults hold.
    TCalendarSettings settings;
    if (QFileInfo::exists(ini.FileName()))
        ReadPrintSettings(ini, settings);
    if (a.Values.contains(QStringLiteral("layout"))) {
        const QString text = a.Values.value(QStringLiteral("layout"));
        bool ok = false;
        const int layout = text.toInt(&ok);
        if (!ok || layout < 0 || layout >= LayoutCount)
            throw ECliError(QStringLiteral("Das Layout muss 0, 1, 2 oder 3 sein: %1").arg(text));
        settings.Layout = layout;
    }
    THolidayCalendar calendar(CliPosInfo(a, config), year);
    CliInitRules(calendar, ini, config);
    QString error;
    const TPageStatus status = WriteCalendarPdf(pdf, year, calendar, settings, TPaper::ForPrinterName(settings.PrinterName), &error);
    if (status == psMarginsTooLarge)
        throw ECliError(error);
    if (status != psDrawn) {
        // Not a usage error: the command was right, the file could not be written.
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    const int pages = PageCount(settings.Layout);
    out << CalendarTitle(year) << ": " << pages << (pages == 1 ? " Seite" : " Seiten") << " in „" << pdf << "“\n";
    return 0;
}
