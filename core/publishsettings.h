#pragma once

// Where and what the calendar publishes to a CalDAV server: the "CalDAV" section of the
// program INI file. The password is never here; it lives in the desktop's keyring.

#include "calendar/holidaytypes.h"

#include <QString>

class TIniFile;

struct TPublishSettings {
    QString Url;   // the calendar collection; empty: nothing is published
    QString User;
    // The groups published; private and hidden entries only when chosen.
    THolidayViews Groups = SetOf(hvHoliday) | SetOf(hvOther);
    int YearsBack = 1;    // from this many years before the current one ...
    int YearsAhead = 5;   // ... to this many after it
    int Timeout = 30;     // seconds without an answer before a request counts as failed
    // Subscribed calendars are other people's: published only when chosen, then whatever
    // the groups say.
    bool Subscriptions = false;

    bool operator==(const TPublishSettings &) const = default;
};

// Missing or unreadable values take the defaults; years and the timeout are kept in range.
TPublishSettings ReadPublishSettings(const TIniFile &ini);
// Writes the section; a user who never set up publishing gets none.
void WritePublishSettings(TIniFile &ini, const TPublishSettings &settings);
