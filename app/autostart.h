#pragma once

// Start at logon: an XDG autostart entry that runs the program with "/auto".

#include <QString>

// One argument of a desktop entry's Exec key, quoted and escaped as the Desktop Entry rules
// require (quoting, then the string escape of the file).
QString DesktopExecArgument(const QString &argument);
// A value of a desktop entry with the file's string escapes (backslash, line break, tab).
QString DesktopString(const QString &value);

// Removes the entry <folder>/<prgName>.desktop and, with `enabled`, writes it afresh.
// Failures are ignored; the result says whether the entry now matches `enabled`.
bool UpdateAutostartLink(const QString &folder, const QString &prgName, const QString &executable,
                         const QString &description, bool enabled, const QString &workDir = QString());
