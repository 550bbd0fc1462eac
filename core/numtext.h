#pragma once

// Number texts: integers in four notations, fixed-point, engineering and unit-prefix floats,
// and angles in degrees. Pure functions; Qt Core only.
//
// A decimal separator argument of 0 (QChar()) means the system separator, which is the German comma (loc::DecimalSeparator); a non-zero
// separator applies to that one call only. Parsers accept exactly the separator in effect.

#include <QString>

#include <cstdint>
#include <stdexcept>

// Errors whose German message is meant for the user. Core code throws them; the widgets
// catch them and show the message, because no exception may pass Qt's event loop.
class EMessageError : public std::runtime_error {
public:
    explicit EMessageError(const QString &message);
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};

// A text that is not a number of the expected kind.
class EConvertError : public EMessageError {
public:
    using EMessageError::EMessageError;
};

// An integer outside its allowed range.
class EIntError : public EMessageError {
public:
    using EMessageError::EMessageError;
};

// Integer notation; the prefix character tells the notations apart in a text.
enum TNumMode : uint8_t {
    nmDecimal,  // no prefix
    nmHex,      // "$"
    nmOctal,    // "%"
    nmBin,      // "!"
    nmZeroDec,  // decimal, zero-padded, no prefix
};

enum TAngleFormat : uint8_t {
    afDecDegree,   // 54,325
    afDecMinutes,  // 54:19,5
    afSeconds,     // 54:19:30,0
};

// Float text formats of the numeric edits. The first five are the conventional ones;
// ffNormalized is the engineering notation (exponent a multiple of three), ffPrefix the
// unit-prefix notation (4,70 k).
enum TNumFloatFormat : uint8_t {
    ffGeneral,
    ffExponent,
    ffFixed,
    ffNumber,
    ffCurrency,
    ffNormalized,
    ffPrefix,
};

namespace numtext {

// The prefix of a notation: "$", "%", "!" or an empty text for the decimal ones.
QString NumModePrefix(TNumMode mode);
// Digits one byte takes in a notation: 3, 2, 3, 8, 3.
int DigitsPerByte(TNumMode mode);

// Unit prefixes, index 1 ... 10; index 6 is "no prefix" (a space). Index 0 of the factor
// table is 1, for a text without a prefix letter.
constexpr int PrefixNone = 6;
QChar PrefixLetter(int index);        // space outside 1 ... 10
int PrefixIndex(QChar letter);        // index of a prefix letter; 0 for any other character
long double PrefixFactor(int index);  // factor the value is multiplied with; 1 outside 0 ... 10

}  // namespace numtext

// ---- Text utilities --------------------------------------------------------------------

QString RemoveSpaces(const QString &S);
// S with Ch in front up to Len characters; a longer S unchanged.
QString PadLeft(const QString &S, QChar Ch, int Len);
// Ch between groups of N characters counted from the right end; N = 0 leaves S alone.
QString InsertGroupSeparators(const QString &S, int N, QChar Ch);

// ---- Integer to text (no prefix) -------------------------------------------------------

// ZeroPad false: right-aligned in a field of Width characters (0 = no field).
// ZeroPad true: at least Width digits, zeros after the minus sign.
// Digits grouped with a space every Group digits (0 = none), never after the sign.
QString IntToDecStr(int64_t Value, uint16_t Width, uint16_t Group, bool ZeroPad);
// The low 32 bits as an unsigned number: at least Digits digits, grouped every Group digits.
QString IntToHexStr(int64_t Value, uint16_t Digits, uint16_t Group);  // upper case
QString IntToOctStr(int64_t Value, uint16_t Digits, uint16_t Group);
QString IntToBinStr(int64_t Value, uint16_t Digits, uint16_t Group);

// ---- Text to integer -------------------------------------------------------------------

// A leading "-" (before the prefix) negates; the prefix ("$", "%", "!") is optional and
// spaces are ignored. Hexadecimal beyond 64 bits fails; octal and binary wrap around in
// 64 bits. An empty text fails with Value 0; a prefix alone reads as 0.
bool TryHexStrToInt(const QString &S, int64_t &Value);
bool TryOctStrToInt(const QString &S, int64_t &Value);
bool TryBinStrToInt(const QString &S, int64_t &Value);
// As the Try forms; throw EConvertError ("… ist kein gültiger Hexwert" etc.) on failure.
int64_t HexStrToInt(const QString &S);
int64_t OctStrToInt(const QString &S);
int64_t BinStrToInt(const QString &S);
// Decimal 32-bit conversion: optional sign and digits, spaces around allowed.
bool TryDecStrToInt32(const QString &S, int32_t &Value);
// Throws EConvertError "'…' ist kein gültiger Integerwert".
int32_t DecStrToInt32(const QString &S);

// ---- Floats -----------------------------------------------------------------------------

// The conventional decimal conversion: spaces around, optional sign, digits with an optional
// separator (a trailing "2," and a leading ",5" are numbers), optional exponent E[±]digits.
// Fails for anything else and for results that are not finite.
bool TryTextToFloat(const QString &S, long double &Value, QChar Sep = QChar());

// Fixed point: rounded to Decimals decimals and at most Precision (2 ... 18) significant
// digits, exactly Decimals decimals; general format when the integer part has more than
// Precision digits. Halves round away from zero.
QString FloatToFixed(long double Value, int Precision, int Decimals, QChar Sep = QChar());
// The conventional float formats; ffNormalized and ffPrefix give the engineering and
// prefix texts. ffNumber groups with the locale's thousands separator; ffCurrency adds " €".
QString FloatToStrF(long double Value, TNumFloatFormat Format, int Precision, int Decimals,
                    QChar Sep = QChar());

// Scales Value into a readable band by a power of thousand; Index is the prefix index
// (6 = unscaled, also for |Value| below 1e-15 or above 1e15).
void EngScale(long double &Value, int &Index);
// Mantissa of the scaled value with Count (2 ... 8) significant digits.
QString EngMantissa(int Count, QChar Sep, long double Value, int &Index);
// Digits 0: four digits, trailing zeros dropped; 1: the whole number; >= 2: that many
// significant digits. An exponent "E" + multiple of three follows unless unscaled.
QString FloatToEngStr(uint16_t Digits, QChar Sep, long double Value);
// Digits 0 counts as 2, 1 gives the whole number. Mantissa + Gap + prefix letter (4,7 k).
QString FloatToPrefixStr(uint16_t Digits, const QString &Gap, QChar Sep, long double Value);
// Reads "4,7k", "2,2 M", "100µ" or a plain number; an empty text reads as 0 (true).
bool TryPrefixStrToFloat(const QString &S, long double &Value, QChar Sep = QChar());
// Groups the digits of a float text with ThSep on both sides of the system decimal
// separator; ThSep 0 returns S trimmed.
QString InsertThousandSeparators(const QString &S, QChar ThSep);

// ---- Angles (degrees) -------------------------------------------------------------------

// Reads 50,5 or 50:30, 50/30, 50°30' or degrees:minutes:seconds; minutes and seconds below
// 60; a "-" in front makes the whole angle negative. Empty text: Value 0, false.
bool TryStrToAngle(const QString &S, long double &Value, QChar Sep = QChar());
// afDecDegree: fixed(Digits, Decimal); afDecMinutes: D:MM with Decimal - 2 minute decimals;
// afSeconds: D:MM:SS with Decimal - 4 second decimals. Minutes and seconds never show 60.
QString AngleToStr(TAngleFormat Format, uint16_t Digits, uint16_t Decimal, QChar Sep,
                   long double Value);
