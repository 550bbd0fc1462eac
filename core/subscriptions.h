#pragma once

// Subscribed calendars: their list in the program INI file (section "Subscriptions", one
// section "SubscriptionNNN" each: name, address, on/off, interval), and the last good copy of
// each in a cache file of its own, with what the next refresh asks the server ("ETag",
// "Last-Modified") beside it. Their events are shown like the user's rules but never written
// into the INI file: each rule made from a copy carries the subscription's id in Feed.

#include "calendar/holidaycalendar.h"

#include <QDateTime>
#include <QString>
#include <QVector>

class TIniFile;

struct TSubscription {
    QString Name;
    QString Url;          // https:// or http://, never with a password
    bool Active = true;   // on/off, one line of the settings list
    int IntervalHours = 24;

    // The cache's file names come from it: a hash of the address.
    QString Id() const;
    bool operator==(const TSubscription &) const = default;
};
using TSubscriptions = QVector<TSubscription>;

TSubscriptions ReadSubscriptions(const TIniFile &ini);
// A list that was and is empty writes no section.
void WriteSubscriptions(TIniFile &ini, const TSubscriptions &list);

// The address a subscription is kept under: webcal:// and webcals:// as https:// (TLS,
// verified), http:// and https:// as given. False with a German reason for anything else,
// and for an address with a password, which would be written into the INI file in the clear.
bool CheckSubscriptionUrl(const QString &url, QString &normalized, QString &error);

// What is known of a subscription's last refresh; kept beside its copy.
struct TFeedState {
    QString ETag;
    QString LastModified;  // as the server sent it
    QDateTime Checked;     // the last answer, good or "not modified" (UTC); invalid: never
    QString LastError;     // the failure the user was last told of; empty after a success
};

// $XDG_CACHE_HOME/tarnevik/abos (~/.cache/tarnevik/abos).
QString FeedFolder();
QString FeedCopyFile(const TSubscription &s);   // the last good body
TFeedState ReadFeedState(const TSubscription &s);
// False with a German reason when it could not be written.
bool WriteFeedState(const TSubscription &s, const TFeedState &state, QString &error);
// Removes the copy and its state; what is not there is no error.
void RemoveFeedCache(const TSubscription &s);
// Whether the copy is older than the subscription's interval at `now` (or missing).
bool FeedDue(const TSubscription &s, const TFeedState &state, const QDateTime &now);

// Replaces the rules of subscriptions in the calendar by those of the active ones' copies
// (group "Sonstiger Termin"); a missing or unreadable copy gives none. Rebuilds the table.
void LoadSubscriptionRules(THolidayCalendar &calendar, const TSubscriptions &list);
