/*
 * Decides whether a file is an iCalendar file and takes its events into the calendar under a group
 * the user picks. The import asks first, then reads, and applies the result only when reading
 * reported no error, so Cancel and a refused file both return before the calendar is touched.
 */
#include "dialogs/icsimport.h"

#include "calendar/icalimport.h"
#include "messages/messagedialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>

bool IsIcsFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QStringLiteral("ics") || suffix == QStringLiteral("ical") || suffix == QStringLiteral("ifb"))
        return true;
    // A known suffix has decided by now, without the file having to exist; only existing files
    // with other names are opened and their first bytes looked at.
    if (suffix == QStringLiteral("trv") || !QFileInfo(fileName).isFile())
        return false;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(64).trimmed().toUpper().startsWith("BEGIN:VCALENDAR");
}

bool ImportIcsFile(QWidget *parent, THolidayCalendar &calendar, const QString &fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    QInputDialog ask(parent);
    ask.setObjectName(QStringLiteral("IcsGroupDialog"));
    ask.setWindowTitle(QStringLiteral("iCalendar-Datei importieren"));
    ask.setLabelText(QStringLiteral("Die Termine aus „%1“ kommen in die Gruppe:").arg(QFileInfo(fileName).fileName()));
    QStringList groups;
    for (int v = hvHoliday; v <= hvHidden; ++v)
        groups << HolidayViewCaption(v);
    ask.setComboBoxItems(groups);
    ask.setComboBoxEditable(false);
    ask.setTextValue(HolidayViewCaption(hvOther));
    ask.setOkButtonText(QStringLiteral("Importieren"));
    ask.setCancelButtonText(QStringLiteral("Abbrechen"));
    if (ask.exec() != QDialog::Accepted)
        return false;
    TIcsOptions options;
    // The box was filled from hvHoliday upwards in steps of one, so index 0 is hvHoliday and index
    // 1 the view after it. The captions must differ, because indexOf() stops at the first match.
    options.View = hvHoliday + int(groups.indexOf(ask.textValue()));
    const TIcsRead read = ReadIcsFile(fileName, options);
    if (!read.Error.isEmpty()) {
        ErrorDialog(IcsImportReport(read, {}));
        return false;
    }
    const TIcsImportCount count = ApplyIcsImport(calendar, read);
    InfoDialog(QStringLiteral("iCalendar-Datei importiert"), QStringLiteral("„%1“:\n").arg(shown) + IcsImportReport(read, count));
    return count.Taken > 0 || count.Replaced > 0;
}
