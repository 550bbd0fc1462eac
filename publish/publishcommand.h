#pragma once

// "veroeffentlichen": the calendar's entries to the CalDAV collection of the settings, or of
// --url and --benutzer. The password comes from the keyring or, with --passwort-stdin, from
// the first line of standard input; never from an argument or the environment.

#include "core/publishsettings.h"
#include "publish/caldavresources.h"

#include <QStringList>
#include <QTextStream>

class THolidayCalendar;

// The resources the settings ask for around the year `current`.
QVector<TCalDavResource> PublishedResources(THolidayCalendar &calendar, const TPublishSettings &settings, int current,
                                            const QDateTime &stamp);

int Veroeffentlichen(const QStringList &args, QTextStream &out);
