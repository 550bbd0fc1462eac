#pragma once

// The section and key names of the program INI file, each spelt once. They are the stored
// format and never change: "Latitidue" is the file's historic, misspelt key for the latitude,
// and files written years ago must still read. Rule sections ("Holidays", "HolidayNNN") are
// named by the calendar's rule files.

#include <QLatin1StringView>

namespace inikey {

inline constexpr QLatin1StringView Config("Config");
inline constexpr QLatin1StringView Top("Top");
inline constexpr QLatin1StringView Left("Left");
inline constexpr QLatin1StringView Options("Options");
inline constexpr QLatin1StringView DataPath("DataPath");
inline constexpr QLatin1StringView Location("Location");
inline constexpr QLatin1StringView Latitude("Latitidue");  // sic: the stored spelling
inline constexpr QLatin1StringView Longitude("Longitude");
inline constexpr QLatin1StringView TimeZone("TimeZone");
inline constexpr QLatin1StringView DaylightSaving("DaylightSaving");
// The place's IANA zone; TimeZone and DaylightSaving stay beside it for older versions.
inline constexpr QLatin1StringView TimeZoneId("TimeZoneId");

inline constexpr QLatin1StringView Printer("Printer");
inline constexpr QLatin1StringView PrinterName("Name");
inline constexpr QLatin1StringView Layout("Layout");
inline constexpr QLatin1StringView PreviewWidth("Width");
inline constexpr QLatin1StringView PreviewHeight("Height");
inline constexpr QLatin1StringView PrintWidth("PrintWidth");
inline constexpr QLatin1StringView PrintLandscape("PrintLandscape");
inline constexpr QLatin1StringView PrintPortrait("PrintPortrait");
// The four keys of both margin sections; Top and Left as in "Config".
inline constexpr QLatin1StringView Right("Right");
inline constexpr QLatin1StringView Bottom("Bottom");

// The groups' reminders and the last day whose reminders were handed out.
inline constexpr QLatin1StringView Reminders("Reminders");
inline constexpr QLatin1StringView RemindHoliday("Holiday");
inline constexpr QLatin1StringView RemindOther("Other");
inline constexpr QLatin1StringView RemindPrivate("Private");
inline constexpr QLatin1StringView RemindHidden("Hidden");
inline constexpr QLatin1StringView RemindShown("Shown");

// Publishing to a CalDAV server; the password is kept in the keyring, never here.
inline constexpr QLatin1StringView CalDav("CalDAV");
inline constexpr QLatin1StringView CalDavUrl("Url");
inline constexpr QLatin1StringView CalDavUser("User");
inline constexpr QLatin1StringView CalDavGroups("Groups");
inline constexpr QLatin1StringView CalDavYearsBack("YearsBack");
inline constexpr QLatin1StringView CalDavYearsAhead("YearsAhead");
inline constexpr QLatin1StringView CalDavTimeout("Timeout");
inline constexpr QLatin1StringView CalDavSubscriptions("Subscriptions");

}  // namespace inikey
