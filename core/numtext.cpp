#include "core/numtext.h"

#include "platform/germanlocale.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

EMessageError::EMessageError(const QString &message)
    : std::runtime_error(message.toStdString()), FMessage(message)
{
}

namespace {

constexpr QChar Space = u' ';

QChar SepOrSystem(QChar sep)
{
    return sep.isNull() ? loc::DecimalSeparator : sep;
}

bool IsDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// A value as decimal digits: Digits[0].Digits[1]... times 10^Exp; no digits for zero.
struct TDecimal {
    bool Neg = false;
    std::string Digits;
    int Exp = 0;
    bool IsZero() const { return Digits.empty(); }
    char DigitAt(int power) const
    {
        const int i = Exp - power;
        return i >= 0 && i < int(Digits.size()) ? Digits[size_t(i)] : '0';
    }
};

void StripTrailingZeros(TDecimal &d)
{
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
}

// Forty digits decide every rounding of an 80-bit value correctly: a value next to a tie
// differs from it within the first twenty-odd digits.
TDecimal Decompose(long double v)
{
    TDecimal d;
    d.Neg = std::signbit(v);
    v = std::fabs(v);
    if (v == 0)
        return d;
    char buf[96];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 40);
    const std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    d.Exp = std::stoi(s.substr(e + 1));
    d.Digits = s.substr(0, 1) + s.substr(2, e - 2);
    StripTrailingZeros(d);
    return d;
}

// Rounds half away from zero so that the last kept digit has the place value 10^place.
void RoundAt(TDecimal &d, int place)
{
    if (d.IsZero())
        return;
    const int keep = d.Exp - place + 1;
    if (keep >= int(d.Digits.size()))
        return;
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    const bool up = d.Digits[size_t(keep)] >= '5';
    d.Digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[size_t(i)] == '9') {
            d.Digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exp;
        } else {
            ++d.Digits[size_t(i)];
        }
    }
    StripTrailingZeros(d);
}

QString NonFiniteText(long double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

// Integer digits and exactly `decimals` decimals; the sign only for a non-zero result.
QString FixedText(const TDecimal &d, int decimals, QChar sep, QChar thSep = QChar())
{
    QString intPart;
    if (d.IsZero() || d.Exp < 0)
        intPart = QStringLiteral("0");
    else
        for (int p = d.Exp; p >= 0; --p)
            intPart += QLatin1Char(d.DigitAt(p));
    if (!thSep.isNull())
        intPart = InsertGroupSeparators(intPart, 3, thSep);
    QString s = (d.Neg && !d.IsZero()) ? QStringLiteral("-") + intPart : intPart;
    if (decimals > 0) {
        s += sep;
        for (int p = -1; p >= -decimals; --p)
            s += QLatin1Char(d.DigitAt(p));
    }
    return s;
}

// v rounded to `precision` significant digits.
TDecimal Significant(long double v, int precision)
{
    TDecimal d = Decompose(v);
    if (!d.IsZero())
        RoundAt(d, d.Exp - precision + 1);
    return d;
}

QString GeneralText(long double v, int precision, QChar sep)
{
    if (!std::isfinite(v))
        return NonFiniteText(v);
    precision = std::clamp(precision, 2, 18);
    const TDecimal d = Significant(v, precision);
    if (d.IsZero())
        return QStringLiteral("0");
    if (d.Exp < -5 || d.Exp >= precision) {
        QString s = d.Neg ? QStringLiteral("-") : QString();
        s += QLatin1Char(d.Digits[0]);
        if (d.Digits.size() > 1)
            s += sep + QString::fromLatin1(d.Digits.substr(1));
        return s + u'E' + QString::number(d.Exp);
    }
    return FixedText(d, std::max(0, int(d.Digits.size()) - 1 - d.Exp), sep);
}

QString ExponentText(long double v, int precision, int expDigits, QChar sep)
{
    if (!std::isfinite(v))
        return NonFiniteText(v);
    precision = std::clamp(precision, 2, 18);
    const TDecimal d = Significant(v, precision);
    const int exp = d.IsZero() ? 0 : d.Exp;
    std::string digits = d.IsZero() ? std::string("0") : d.Digits;
    digits.resize(size_t(precision), '0');
    QString s = (d.Neg && !d.IsZero()) ? QStringLiteral("-") : QString();
    s += QLatin1Char(digits[0]) + QString(sep) + QString::fromLatin1(digits.substr(1));
    s += exp < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    return s + PadLeft(QString::number(std::abs(exp)), u'0', std::clamp(expDigits, 0, 4));
}

// The fixed and number formats share their rounding; thSep groups the integer part.
QString FixedOrNumber(long double v, int precision, int decimals, QChar sep, QChar thSep)
{
    if (!std::isfinite(v))
        return NonFiniteText(v);
    precision = std::clamp(precision, 2, 18);
    decimals = std::clamp(decimals, 0, 18);
    TDecimal d = Decompose(v);
    if (!d.IsZero()) {
        RoundAt(d, std::max(d.Exp - precision + 1, -decimals));
        if (!d.IsZero() && d.Exp + 1 > precision)
            return GeneralText(v, precision, sep);
    }
    return FixedText(d, decimals, sep, thSep);
}

// A whole number in long double, without exponent however large.
QString IntegerText(long double n)
{
    if (!std::isfinite(n))
        return NonFiniteText(n);
    if (n == 0)
        return QStringLiteral("0");
    char buf[5000];
    const auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed, 0);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

long double Pow10(int n)
{
    return std::pow(10.0L, static_cast<long double>(n));
}

// The value of a digit in a base up to 16 (either case); -1 for anything else.
int DigitValue(QChar ch, int base)
{
    const char16_t c = ch.unicode();
    int digit = -1;
    if (c >= u'0' && c <= u'9')
        digit = c - u'0';
    else if (c >= u'a' && c <= u'f')
        digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        digit = c - u'A' + 10;
    return digit < base ? digit : -1;
}

template <int Base>
bool TryBaseStrToInt(const QString &S, QChar prefix, int64_t &Value)
{
    Value = 0;
    if (S.isEmpty())
        return false;
    QString s = S;
    const bool neg = s.startsWith(u'-');
    if (neg)
        s.remove(0, 1);
    if (s.startsWith(prefix))
        s.remove(0, 1);
    s = RemoveSpaces(s);
    uint64_t v = 0;  // wraps silently, as the notation allows
    for (const QChar ch : s) {
        const int digit = DigitValue(ch, Base);
        if (digit < 0)
            return false;
        v = v * Base + uint64_t(digit);
    }
    Value = int64_t(neg ? 0 - v : v);
    return true;
}

}  // namespace

namespace numtext {

QString NumModePrefix(TNumMode mode)
{
    switch (mode) {
    case nmHex: return QStringLiteral("$");
    case nmOctal: return QStringLiteral("%");
    case nmBin: return QStringLiteral("!");
    default: return QString();
    }
}

int DigitsPerByte(TNumMode mode)
{
    switch (mode) {
    case nmHex: return 2;
    case nmBin: return 8;
    default: return 3;
    }
}

QChar PrefixLetter(int index)
{
    static constexpr std::array<char16_t, 11> letters{u' ', u'f', u'p', u'n', u'\u00B5', u'm',
                                                      u' ', u'k', u'M', u'G', u'T'};
    return index >= 1 && index <= 10 ? QChar(letters[size_t(index)]) : Space;
}

int PrefixIndex(QChar letter)
{
    for (int i = 1; i <= 10; ++i)
        if (i != PrefixNone && PrefixLetter(i) == letter)
            return i;
    return 0;
}

long double PrefixFactor(int index)
{
    static constexpr std::array<long double, 11> factors{
        1.0L, 1e15L, 1e12L, 1e9L, 1e6L, 1e3L, 1.0L, 1e-3L, 1e-6L, 1e-9L, 1e-12L};
    return index >= 0 && index <= 10 ? factors[size_t(index)] : 1.0L;
}

}  // namespace numtext

// ---- Text utilities --------------------------------------------------------------------

QString RemoveSpaces(const QString &S)
{
    QString s = S;
    s.remove(Space);
    return s;
}

QString PadLeft(const QString &S, QChar Ch, int Len)
{
    return S.size() >= Len ? S : QString(Len - S.size(), Ch) + S;
}

QString InsertGroupSeparators(const QString &S, int N, QChar Ch)
{
    if (N <= 0)
        return S;
    QString out;
    const int len = int(S.size());
    for (int i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % N == 0)
            out += Ch;
        out += S[i];
    }
    return out;
}

// ---- Integer to text -------------------------------------------------------------------

QString IntToDecStr(int64_t Value, uint16_t Width, uint16_t Group, bool ZeroPad)
{
    const bool neg = Value < 0;
    const uint64_t magnitude = neg ? 0 - uint64_t(Value) : uint64_t(Value);
    QString digits = QString::number(magnitude);
    if (ZeroPad)
        digits = PadLeft(digits, u'0', Width);
    digits = InsertGroupSeparators(digits, Group, Space);
    QString s = neg ? QStringLiteral("-") + digits : digits;
    return ZeroPad ? s : PadLeft(s, Space, Width);
}

static QString LowWordStr(int64_t Value, int base, uint16_t Digits, uint16_t Group)
{
    const QString s = QString::number(uint32_t(uint64_t(Value)), base).toUpper();
    return InsertGroupSeparators(PadLeft(s, u'0', Digits), Group, Space);
}

QString IntToHexStr(int64_t Value, uint16_t Digits, uint16_t Group)
{
    return LowWordStr(Value, 16, Digits, Group);
}

QString IntToOctStr(int64_t Value, uint16_t Digits, uint16_t Group)
{
    return LowWordStr(Value, 8, Digits, Group);
}

QString IntToBinStr(int64_t Value, uint16_t Digits, uint16_t Group)
{
    return LowWordStr(Value, 2, Digits, Group);
}

// ---- Text to integer -------------------------------------------------------------------

bool TryHexStrToInt(const QString &S, int64_t &Value)
{
    Value = 0;
    if (S.isEmpty())
        return false;
    QString s = S;
    const bool neg = s.startsWith(u'-');
    if (neg)
        s.remove(0, 1);
    if (!s.isEmpty() && !s.startsWith(u'$'))
        s.prepend(u'$');
    s = RemoveSpaces(s);
    if (s.size() < 2 || s[0] != u'$')
        return false;
    uint64_t v = 0;
    for (int i = 1; i < s.size(); ++i) {
        const int digit = DigitValue(s[i], 16);
        if (digit < 0)
            return false;
        if (v >> 60)
            return false;  // a further digit would need more than 64 bits
        v = (v << 4) | uint64_t(digit);
    }
    Value = int64_t(neg ? 0 - v : v);
    return true;
}

bool TryOctStrToInt(const QString &S, int64_t &Value)
{
    return TryBaseStrToInt<8>(S, u'%', Value);
}

bool TryBinStrToInt(const QString &S, int64_t &Value)
{
    return TryBaseStrToInt<2>(S, u'!', Value);
}

int64_t HexStrToInt(const QString &S)
{
    int64_t v;
    if (!TryHexStrToInt(S, v))
        throw EConvertError(QStringLiteral("%1 ist kein gültiger Hexwert").arg(S));
    return v;
}

int64_t OctStrToInt(const QString &S)
{
    int64_t v;
    if (!TryOctStrToInt(S, v))
        throw EConvertError(QStringLiteral("%1 ist kein gültiger Oktalwert").arg(S));
    return v;
}

int64_t BinStrToInt(const QString &S)
{
    int64_t v;
    if (!TryBinStrToInt(S, v))
        throw EConvertError(QStringLiteral("%1 ist kein gültiger Binärwert").arg(S));
    return v;
}

bool TryDecStrToInt32(const QString &S, int32_t &Value)
{
    const QString s = S.trimmed();
    int i = 0;
    const bool neg = s.startsWith(u'-');
    if (neg || s.startsWith(u'+'))
        i = 1;
    if (i >= s.size())
        return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!IsDigit(s[i]))
            return false;
        v = v * 10 + (s[i].unicode() - u'0');
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (neg)
        v = -v;
    if (v > INT32_MAX)
        return false;
    Value = int32_t(v);
    return true;
}

int32_t DecStrToInt32(const QString &S)
{
    int32_t v;
    if (!TryDecStrToInt32(S, v))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(S));
    return v;
}

// ---- Floats -----------------------------------------------------------------------------

bool TryTextToFloat(const QString &S, long double &Value, QChar Sep)
{
    const QChar sep = SepOrSystem(Sep);
    const QString s = S.trimmed();
    const int n = int(s.size());
    std::string a;
    int i = 0;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-')
            a += '-';
        ++i;
    }
    int digits = 0;
    std::string intDigits, fracDigits;
    for (; i < n && IsDigit(s[i]); ++i)
        intDigits += char(s[i].unicode());
    if (i < n && s[i] == sep)
        for (++i; i < n && IsDigit(s[i]); ++i)
            fracDigits += char(s[i].unicode());
    digits = int(intDigits.size() + fracDigits.size());
    if (digits == 0)
        return false;
    a += intDigits.empty() ? std::string("0") : intDigits;
    if (!fracDigits.empty())
        a += '.' + fracDigits;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        a += 'e';
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            a += char(s[i++].unicode());
        int expDigits = 0;
        for (; i < n && IsDigit(s[i]); ++i, ++expDigits)
            a += char(s[i].unicode());
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    long double v = 0;
    const auto r = std::from_chars(a.data(), a.data() + a.size(), v);
    if (r.ec != std::errc() || r.ptr != a.data() + a.size() || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}

QString FloatToFixed(long double Value, int Precision, int Decimals, QChar Sep)
{
    return FixedOrNumber(Value, Precision, Decimals, SepOrSystem(Sep), QChar());
}

QString FloatToStrF(long double Value, TNumFloatFormat Format, int Precision, int Decimals,
                    QChar Sep)
{
    const QChar sep = SepOrSystem(Sep);
    switch (Format) {
    case ffGeneral: return GeneralText(Value, Precision, sep);
    case ffExponent: return ExponentText(Value, Precision, Decimals, sep);
    case ffFixed: return FixedOrNumber(Value, Precision, Decimals, sep, QChar());
    case ffNumber: return FixedOrNumber(Value, Precision, Decimals, sep, loc::ThousandSeparator);
    case ffCurrency:
        return FixedOrNumber(Value, Precision, Decimals, sep, loc::ThousandSeparator)
               + QStringLiteral(" €");
    case ffNormalized: return FloatToEngStr(uint16_t(std::max(0, Precision)), sep, Value);
    case ffPrefix:
        return FloatToPrefixStr(uint16_t(std::max(0, Precision)), QStringLiteral(" "), sep, Value);
    }
    return QString();
}

void EngScale(long double &Value, int &Index)
{
    static constexpr std::array<double, 9> thresholds{9.99e-14, 9.99e-11, 9.99e-8, 9.99e-5, 0.0999,
                                                      999.0,    999000.0, 9.99e8,  9.99e11};
    const double a = std::fabs(static_cast<double>(Value));
    Index = numtext::PrefixNone;
    if (!(a >= 1e-15 && a <= 1e15))
        return;
    Index = 1;
    for (const double t : thresholds)
        if (a >= t)
            ++Index;
    Value *= numtext::PrefixFactor(Index);
}

QString EngMantissa(int Count, QChar Sep, long double Value, int &Index)
{
    const QChar sep = SepOrSystem(Sep);
    EngScale(Value, Index);
    if (!std::isfinite(Value))
        return NonFiniteText(Value);
    Count = std::clamp(Count, 2, 8);
    const long double a = std::fabs(Value);
    int k = 0;  // integer digits of a
    while (k < 5000 && Pow10(k) <= a)
        ++k;
    // Round() of the platform: halves to the even neighbour (the default rounding mode).
    auto roundedDigits = [&](int intDigits) {
        if (Count >= intDigits)
            return std::nearbyint(a * Pow10(Count - intDigits));
        const long double scale = Pow10(intDigits - Count);
        return std::nearbyint(a / scale) * scale;
    };
    long double n = roundedDigits(k);
    if (n >= Pow10(std::max(Count, k))) {  // rounding carried into a further integer digit
        ++k;
        n = roundedDigits(k);
    }
    if (n == 0)
        return QStringLiteral("0") + sep + QString(Count, u'0');
    const QString digits = IntegerText(n);
    QString s;
    if (k == 0)
        s = QStringLiteral("0") + sep + PadLeft(digits, u'0', Count);
    else if (k < Count)
        s = digits.left(k) + sep + digits.mid(k);
    else
        s = digits;
    return Value < 0 ? QStringLiteral("-") + s : s;
}

QString FloatToEngStr(uint16_t Digits, QChar Sep, long double Value)
{
    const QChar sep = SepOrSystem(Sep);
    if (Digits == 1)
        return IntegerText(std::nearbyint(Value));
    int index = numtext::PrefixNone;
    QString m;
    if (Digits == 0) {
        m = EngMantissa(4, sep, Value, index);
        if (m.contains(sep)) {
            while (m.endsWith(u'0'))
                m.chop(1);
            if (m.endsWith(sep))
                m.chop(1);
        }
    } else {
        m = EngMantissa(Digits, sep, Value, index);
    }
    if (index != numtext::PrefixNone)
        m += u'E' + QString::number((index - numtext::PrefixNone) * 3);
    return m;
}

QString FloatToPrefixStr(uint16_t Digits, const QString &Gap, QChar Sep, long double Value)
{
    const QChar sep = SepOrSystem(Sep);
    if (Digits == 1)
        return IntegerText(std::nearbyint(Value));
    int index = numtext::PrefixNone;
    const QString m = EngMantissa(Digits == 0 ? 2 : Digits, sep, Value, index);
    return index == numtext::PrefixNone ? m : m + Gap + numtext::PrefixLetter(index);
}

bool TryPrefixStrToFloat(const QString &S, long double &Value, QChar Sep)
{
    QString s = S.trimmed();
    if (s.isEmpty()) {
        Value = 0;
        return true;
    }
    const QChar last = s.back();
    int index = 0;
    // A trailing separator belongs to the number ("4," is 4), as in the plain conversion.
    if (!IsDigit(last) && last != SepOrSystem(Sep)) {
        index = numtext::PrefixIndex(last);
        if (index == 0)
            return false;
        s.chop(1);
        while (s.endsWith(Space))
            s.chop(1);
    }
    long double v;
    if (!TryTextToFloat(s, v, Sep))
        return false;
    Value = v / numtext::PrefixFactor(index);
    return true;
}

QString InsertThousandSeparators(const QString &S, QChar ThSep)
{
    QString s = S.trimmed();
    if (s.isEmpty() || ThSep.isNull())
        return s;
    const bool neg = s.startsWith(u'-');
    if (neg)
        s.remove(0, 1);
    const int p = int(s.indexOf(loc::DecimalSeparator));
    QString intPart, fraction, rest;
    if (p >= 0) {
        intPart = s.left(p);
        int q = p + 1;
        while (q < s.size() && IsDigit(s[q]))
            ++q;
        const QString digits = s.mid(p + 1, q - p - 1);
        for (int i = 0; i < digits.size(); ++i) {
            fraction += digits[i];
            if ((i + 1) % 3 == 0 && i + 1 < digits.size())
                fraction += ThSep;
        }
        rest = s.mid(q);
    } else {
        int q = 0;
        while (q < s.size() && IsDigit(s[q]))
            ++q;
        intPart = s.left(q);
        rest = s.mid(q);
    }
    QString out = neg ? QStringLiteral("-") : QString();
    out += InsertGroupSeparators(intPart, 3, ThSep);
    if (p >= 0)
        out += loc::DecimalSeparator + fraction;
    return out + rest;
}

// ---- Angles -----------------------------------------------------------------------------

bool TryStrToAngle(const QString &S, long double &Value, QChar Sep)
{
    if (S.trimmed().isEmpty()) {
        Value = 0;
        return false;
    }
    auto firstOf = [](const QString &s, std::initializer_list<QChar> marks) {
        for (const QChar mark : marks) {
            const int i = int(s.indexOf(mark));
            if (i >= 0)
                return i;
        }
        return -1;
    };
    // Minutes and seconds must stay below 60; a negative one counts against the degrees.
    auto part = [&](const QString &s, long double &x) {
        return TryTextToFloat(s, x, Sep) && x < 60;
    };
    const int p = firstOf(S, {u':', u'/', u'\u00B0'});
    long double degrees;
    if (p < 0) {
        if (!TryTextToFloat(S, degrees, Sep))
            return false;
        Value = degrees;
        return true;
    }
    const QString degreeText = S.left(p);
    if (!TryTextToFloat(degreeText, degrees, Sep))
        return false;
    const bool neg = degreeText.trimmed().startsWith(u'-');
    const auto withFraction = [&](long double fraction) {
        return neg ? degrees - fraction : degrees + fraction;
    };
    const QString rest = S.mid(p + 1);
    const int q = firstOf(rest, {u':', u'/', u'\''});
    long double minutes, seconds;
    if (q < 0) {
        if (rest.isEmpty()) {
            Value = degrees;
            return true;
        }
        if (!part(rest, minutes))
            return false;
        Value = withFraction(minutes / 60);
        return true;
    }
    if (!part(rest.left(q), minutes))
        return false;
    const QString secondText = rest.mid(q + 1);
    if (secondText.isEmpty()) {
        Value = withFraction(minutes / 60);
        return true;
    }
    if (!part(secondText, seconds))
        return false;
    Value = withFraction((minutes + seconds / 60) / 60);
    return true;
}

// Two integer digits for a minutes or seconds text (7,5 becomes 07,5).
static QString TwoIntegerDigits(const QString &s, QChar sep)
{
    const int p = int(s.indexOf(sep));
    return (p < 0 ? s.size() : p) == 1 ? QStringLiteral("0") + s : s;
}

QString AngleToStr(TAngleFormat Format, uint16_t Digits, uint16_t Decimal, QChar Sep,
                   long double Value)
{
    const QChar sep = SepOrSystem(Sep);
    if (!std::isfinite(Value))
        return NonFiniteText(Value);
    if (Format == afDecDegree)
        return FloatToFixed(Value, Digits, Decimal, sep);
    const QString sign = Value < 0 ? QStringLiteral("-") : QString();
    const long double a = std::fabs(Value);
    long double degrees = std::floor(a);
    const long double minutes = (a - degrees) * 60;
    if (Format == afDecMinutes) {
        QString m = FloatToFixed(minutes, Digits - 2, Decimal - 2, sep);
        if (m.startsWith(QStringLiteral("60"))) {
            degrees += 1;
            m = FloatToFixed(0, Digits - 2, Decimal - 2, sep);
        }
        return sign + IntegerText(degrees) + u':' + TwoIntegerDigits(m, sep);
    }
    long double wholeMinutes = std::floor(minutes);
    const long double seconds = (minutes - wholeMinutes) * 60;
    QString s = FloatToFixed(seconds, Digits - 4, Decimal - 4, sep);
    if (s.startsWith(QStringLiteral("60"))) {
        wholeMinutes += 1;
        if (wholeMinutes >= 60) {
            wholeMinutes = 0;
            degrees += 1;
        }
        s = FloatToFixed(0, Digits - 4, Decimal - 4, sep);
    }
    return sign + IntegerText(degrees) + u':' + PadLeft(IntegerText(wholeMinutes), u'0', 2) + u':'
           + TwoIntegerDigits(s, sep);
}
