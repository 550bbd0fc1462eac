#include "platform/germanlocale.h"

#include <cmath>
#include <charconv>

namespace loc {

namespace {

const char16_t *const LongMonths[12] = {u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni",
                                        u"Juli", u"August", u"September", u"Oktober", u"November",
                                        u"Dezember"};
const char16_t *const ShortMonths[12] = {u"Jan", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun",
                                         u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
const char16_t *const ShortDays[7] = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};
const char16_t *const LongDays[7] = {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch",
                                     u"Donnerstag", u"Freitag", u"Samstag"};

QString Pad(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

}  // namespace

QString LongMonthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf16(LongMonths[month - 1]) : QString();
}

QString ShortMonthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf16(ShortMonths[month - 1]) : QString();
}

QString ShortDayName(int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf16(ShortDays[dayOfWeek - 1]) : QString();
}

QString LongDayName(int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf16(LongDays[dayOfWeek - 1]) : QString();
}

QString FormatShortDate(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), value);
}

QString FormatLongTime(TDateTime value)
{
    return FormatDateTime(QStringLiteral("hh:nn:ss"), value);
}

QString FormatShortTime(TDateTime value)
{
    return FormatDateTime(QStringLiteral("hh:nn"), value);
}

QString FormatDateTime(const QString &pattern, TDateTime value)
{
    const dt::TYmd d = dt::DecodeDate(value);
    const dt::THmsm t = dt::DecodeTime(value);
    QString out;
    bool lastWasHour = false;
    const int n = pattern.size();
    for (int i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && pattern[i + run].toLower() == lc)
            ++run;
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < n && pattern[j] != c)
                out += pattern[j++];
            i = j + 1;
            continue;
        }
        if (lc == u'd') {
            if (run == 1) out += QString::number(d.Day);
            else if (run == 2) out += Pad(d.Day, 2);
            else if (run == 3) out += ShortDayName(dt::DayOfWeek(value));
            else out += LongDayName(dt::DayOfWeek(value));
            lastWasHour = false;
        } else if (lc == u'm') {
            if (lastWasHour) {
                out += run == 1 ? QString::number(t.Minute) : Pad(t.Minute, 2);
            } else if (run == 1) out += QString::number(d.Month);
            else if (run == 2) out += Pad(d.Month, 2);
            else if (run == 3) out += ShortMonthName(d.Month);
            else out += LongMonthName(d.Month);
            lastWasHour = false;
        } else if (lc == u'y') {
            out += run <= 2 ? Pad(d.Year % 100, 2) : Pad(d.Year, 4);
            lastWasHour = false;
        } else if (lc == u'h') {
            out += run == 1 ? QString::number(t.Hour) : Pad(t.Hour, 2);
            lastWasHour = true;
        } else if (lc == u'n') {
            out += run == 1 ? QString::number(t.Minute) : Pad(t.Minute, 2);
            lastWasHour = false;
        } else if (lc == u's') {
            out += run == 1 ? QString::number(t.Second) : Pad(t.Second, 2);
            lastWasHour = false;
        } else if (lc == u'z') {
            out += run >= 3 ? Pad(t.MSec, 3) : QString::number(t.MSec);
            lastWasHour = false;
        } else if (c == u'/') {
            out += QString(DateSeparator).repeated(run);
        } else if (c == u':') {
            out += QString(TimeSeparator).repeated(run);
        } else {
            out += QString(c).repeated(run);
        }
        i += run;
    }
    return out;
}

QString FloatToStr(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // to_chars, unlike printf, does not follow the C library's numeric locale.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf)).toUpper();
    // %G writes 1E-07 and 1E+15; the general format writes 1E-7 and 1E15.
    const int e = s.indexOf(u'E');
    if (e >= 0) {
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        const bool neg = exp.startsWith(u'-');
        if (exp.startsWith(u'+') || neg)
            exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        s = mant + u'E' + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    s.replace(u'.', decimalSeparator);
    return s;
}

bool TryStrToFloat(const QString &text, double &value)
{
    QString s = text.trimmed();
    // QString::toDouble stops at a NUL as at the end of the text.
    if (s.isEmpty() || s.contains(QChar(0)))
        return false;
    s.replace(u',', u'.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

}  // namespace loc
