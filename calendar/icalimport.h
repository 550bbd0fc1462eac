#pragma once

// iCalendar files (RFC 5545) read with libical into rules: an all-day event becomes a fixed
// day with its extent for its year, a timed one the same with its local start time before
// the name ("10:00 Zahnarzt"); a yearly recurrence on a fixed day a fixed rule over its years,
// a weekly one every n weeks the weekly kind, year by year where its pattern fits; anything
// else is expanded into dated entries, bounded. Every rule keeps the event's UID, so that
// importing the same events again replaces what they brought.

#include "calendar/holidaycalendar.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

struct TIcsOptions {
    int View = hvOther;                              // group of the rules made
    QTimeZone Zone = QTimeZone::systemTimeZone();   // local times are shown in this zone
    int MaxSeconds = 30;  // for the recurrences of one file; a file that needs longer is refused
};

// What the reader refuses outright (nothing of such a file is taken) and where it cuts off.
namespace icslimit {
constexpr qint64 MaxBytes = 10 * 1024 * 1024;  // a file or a subscription's body
constexpr int MaxEvents = 100000;              // VEVENTs in one file
constexpr int MaxDepth = 8;                    // nested components
constexpr int MaxOccurrences = 10000;          // of one event; more are cut off
constexpr int MaxYears = 100;                  // of one recurrence, from its first year on
constexpr int MaxRules = 200000;               // made from one file
}  // namespace icslimit

// An event that was not taken, or taken only in part (Cut), and why.
struct TIcsSkipped {
    QString What;    // the event's summary, else its UID
    QString Reason;  // German, to follow "What: "
    bool Cut = false;
};

struct TIcsRead {
    QString Error;           // German; not empty: the file was refused and nothing of it taken
    THolidayList Rules;      // the rules made, each with the UID of its event
    QStringList Uids;        // of every event of the file, each once, in file order: the rules
                             // an earlier import of them brought are replaced
    QVector<TIcsSkipped> Skipped;
    int Events = 0;          // events in the file, overridden instances not counted
};

// bytes: the file's content. A missing UID is made from the summary and the start, so that
// the same event gets the same one each time.
TIcsRead ReadIcsData(const QByteArray &bytes, const TIcsOptions &options);
// The same from a regular file of at most icslimit::MaxBytes; Error names the file.
TIcsRead ReadIcsFile(const QString &fileName, const TIcsOptions &options);

struct TIcsImportCount {
    int Taken = 0;     // events that gave rules
    int Added = 0;     // of those, events whose UID was not among the rules
    int Replaced = 0;  // events whose earlier rules were replaced (or removed: now cancelled)
};

// Removes the user's rules of the events read (by UID), appends the rules made and rebuilds
// the date table. The rules of subscriptions are left alone.
TIcsImportCount ApplyIcsImport(THolidayCalendar &calendar, const TIcsRead &read);
// What came, was replaced and skipped, and why, for the dialog and the command line.
QString IcsImportReport(const TIcsRead &read, const TIcsImportCount &count);
