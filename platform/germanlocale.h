#pragma once

// The fixed German locale: all texts of the program are German whatever the system says.

#include "platform/datetime.h"

#include <QString>

namespace loc {

constexpr QChar DateSeparator = u'.';
constexpr QChar TimeSeparator = u':';
constexpr QChar DecimalSeparator = u',';
constexpr QChar ThousandSeparator = u'.';

QString LongMonthName(int month);     // 1 ... 12; empty outside
QString ShortMonthName(int month);    // Jan, Feb, Mär ...
QString ShortDayName(int dayOfWeek);  // 1 = Sunday ... 7 = Saturday
QString LongDayName(int dayOfWeek);   // 1 = Sunday ... 7 = Saturday

// dd.mm.yyyy, e.g. 24.12.2024
QString FormatShortDate(TDateTime value);
// hh:nn:ss, e.g. 08:05:09
QString FormatLongTime(TDateTime value);
// hh:nn
QString FormatShortTime(TDateTime value);

// Format patterns of the platform: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss,
// z zzz, "/" the date separator, ":" the time separator, text in '...' or "..." literally.
// m directly after h or hh is the minute.
QString FormatDateTime(const QString &pattern, TDateTime value);

// General number format with up to 15 significant digits and the given decimal separator
// (1,5; 0,1; 1E-7; 1E15), as settings files store floating-point values.
QString FloatToStr(double value, QChar decimalSeparator = DecimalSeparator);
// Accepts the decimal comma and the decimal point; false for anything else.
bool TryStrToFloat(const QString &text, double &value);

}  // namespace loc
