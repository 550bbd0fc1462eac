#pragma once

// The calendar as CalDAV resources: one iCalendar object with one all-day event for each
// entry of the chosen groups in a window of years. A resource's name and UID come from its
// rule's identity and its first day, so that publishing again finds the same resource for the
// same entry and changes only what changed.

#include "calendar/holidaycalendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

struct TCalDavResource {
    QString Name;      // the resource's file name in the collection ("tarnevik-….ics")
    QByteArray Uid;
    QByteArray Body;   // the whole iCalendar object, CRLF line ends
    QByteArray Hash;   // of the content without its time stamp: equal when nothing changed
};

// The entries of the years from ... to whose group is in groups, in date order; an entry that
// two years list comes once. Entries of subscriptions come all (whatever their group) with
// subscriptions, none without. stamp is every event's DTSTAMP (UTC).
QVector<TCalDavResource> BuildCalDavResources(THolidayCalendar &calendar, int from, int to, THolidayViews groups,
                                              bool subscriptions, const QDateTime &stamp);
