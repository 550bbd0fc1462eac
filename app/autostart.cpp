#include "app/autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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
    // A literal "%" must be doubled in Exec; then the string escape doubles backslashes.
    quoted.replace(u'%', QStringLiteral("%%"));
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

bool UpdateAutostartLink(const QString &folder, const QString &prgName, const QString &executable,
                         const QString &description, bool enabled, const QString &workDir)
{
    if (folder.isEmpty())
        return false;
    const QString link = folder + u'/' + prgName + QStringLiteral(".desktop");
    if (QFile::exists(link))
        QFile::remove(link);
    if (!enabled)
        return !QFile::exists(link);
    QDir().mkpath(folder);
    QString desc = description;
    desc.replace(u'\n', u' ');
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Tarnevik\nComment=") + desc
        + QStringLiteral("\nExec=") + DesktopExecArgument(executable) + QStringLiteral(" /auto\n")
        + (workDir.isEmpty() ? QString() : QStringLiteral("Path=") + workDir + u'\n')
        + QStringLiteral("Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    QSaveFile f(link);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}
