#pragma once

// The year list as an iCalendar file (RFC 5545): one all-day event per listed entry.

#include "calendar/holidaycalendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QTextStream;

// Writes the event lists of the years from ... to as they are made, with CRLF line ends and
// lines folded at 75 octets; the stream is to write UTF-8. Years outside 1 ... 9999 are not
// asked for (the caller checks them); an event that several years list (a range across New
// Year) comes once. `stamp` is the DTSTAMP (UTC). SUMMARY is the name without state codes.
void WriteIcsCalendar(QTextStream &out, THolidayCalendar &calendar, int from, int to, const QDateTime &stamp);

// A whole day as a DATE value ("20261224").
QByteArray IcsDateValue(int64_t day);
// A TEXT value escaped: backslash, semicolon, comma and line breaks; other control
// characters dropped.
QString IcsEscapeText(const QString &text);
// One content line folded into lines of at most 75 octets, each continuation starting with
// a space, never inside a UTF-8 sequence; each line ends in CRLF.
QByteArray IcsFoldLine(const QByteArray &line);
