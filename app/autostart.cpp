#include "app/autostart.h"

#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString DesktopExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString quoted;
    if (needsQuotes) {
        quoted = u'"';
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted += u'"';
    } else {
        quoted = argument;
    }
    // A literal "%" must be doubled in Exec; then the string escapes apply.
    quoted.replace(u'%', QStringLiteral("%%"));
    return DesktopString(quoted);
}

QString DesktopString(const QString &value)
{
    QString s = value;
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\t', QStringLiteral("\\t"));
    s.replace(u'\r', QStringLiteral("\\r"));
    return s;
}

bool UpdateAutostartLink(const QString &folder, const QString &prgName, const QString &executable,
                         const QString &description, bool enabled, const QString &workDir)
{
    if (folder.isEmpty())
        return false;
    const QString link = folder + u'/' + prgName + QStringLiteral(".desktop");
    const QFileInfo old(link);
    // A plain old entry is replaced in one step, so that a failed write keeps it; anything
    // else (a link, say) goes first, as the entry is the program's own.
    if (!enabled || old.isSymLink() || (old.exists() && !old.isFile()))
        QFile::remove(link);
    if (!enabled)
        return !QFileInfo::exists(link) && !QFileInfo(link).isSymLink();
    QDir().mkpath(folder);
    QString desc = description;
    desc.replace(u'\n', u' ');
    // GLib looks the program up before it undoes the "%%", so a path with "%" goes through env.
    const QString program = (executable.contains(u'%') ? QStringLiteral("env ") : QString())
        + DesktopExecArgument(executable);
    // TryExec: once the program is removed, the desktop no longer lists or starts the entry.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Tarnevik\nIcon=tarnevik\nComment=")
        + DesktopString(desc) + QStringLiteral("\nTryExec=") + DesktopString(executable) + QStringLiteral("\nExec=")
        + program + QStringLiteral(" /auto\n")
        + (workDir.isEmpty() ? QString() : QStringLiteral("Path=") + DesktopString(workDir) + u'\n')
        + QStringLiteral("Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    QString error;
    return files::WriteWholeFile(link, text.toUtf8(), error);
}
