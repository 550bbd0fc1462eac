#include "core/numtext.h"

#include <QTest>

#include <cmath>
#include <cstdint>

// Texts assume the German comma as system separator unless a row passes its own.
class TestNumText : public QObject {
    Q_OBJECT

private slots:
    void textUtilities_data();
    void textUtilities();
    void intToText_data();
    void intToText();
    void textToInt_data();
    void textToInt();
    void raisingParsers_data();
    void raisingParsers();
    void decimalInt32_data();
    void decimalInt32();
    void integerRoundTrip_data();
    void integerRoundTrip();

    void textToFloat_data();
    void textToFloat();
    void fixedFormat_data();
    void fixedFormat();
    void otherFormats_data();
    void otherFormats();
    void engScale_data();
    void engScale();
    void engText_data();
    void engText();
    void prefixText_data();
    void prefixText();
    void prefixParse_data();
    void prefixParse();
    void prefixRoundTrip();
    void thousandSeparators_data();
    void thousandSeparators();

    void strToAngle_data();
    void strToAngle();
    void angleToStr_data();
    void angleToStr();
    void angleRoundTrip_data();
    void angleRoundTrip();
};

enum TUtil { utRemoveSpaces, utPadLeft, utGroup };

void TestNumText::textUtilities_data()
{
    QTest::addColumn<int>("util");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::addRow("remove spaces inside and around") << int(utRemoveSpaces) << " 1 2  3 " << 0 << "123";
    QTest::addRow("remove spaces keeps tabs") << int(utRemoveSpaces) << "a\tb" << 0 << "a\tb";
    QTest::addRow("pad shorter text") << int(utPadLeft) << "42" << 5 << "***42";
    QTest::addRow("pad longer text unchanged") << int(utPadLeft) << "123456" << 3 << "123456";
    QTest::addRow("group seven by three") << int(utGroup) << "abcdefg" << 3 << "a*bcd*efg";
    QTest::addRow("group six by three, none in front") << int(utGroup) << "abcdef" << 3 << "abc*def";
    QTest::addRow("group size zero") << int(utGroup) << "abcdef" << 0 << "abcdef";
    QTest::addRow("group empty text") << int(utGroup) << "" << 2 << "";
}

void TestNumText::textUtilities()
{
    QFETCH(int, util);
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    switch (util) {
    case utRemoveSpaces: QCOMPARE(RemoveSpaces(text), expected); break;
    case utPadLeft: QCOMPARE(PadLeft(text, u'*', n), expected); break;
    case utGroup: QCOMPARE(InsertGroupSeparators(text, n, u'*'), expected); break;
    }
}

enum TIntFunc { ifDec, ifDecZero, ifHex, ifOct, ifBin };

void TestNumText::intToText_data()
{
    QTest::addColumn<int>("func");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("expected");
    QTest::addRow("dec grouped millions") << int(ifDec) << qint64(1234567) << 0 << 3 << "1 234 567";
    QTest::addRow("dec grouped negative, sign not separated") << int(ifDec) << qint64(-123456) << 0 << 3 << "-123 456";
    QTest::addRow("dec zero padded") << int(ifDecZero) << qint64(42) << 5 << 0 << "00042";
    QTest::addRow("dec zero padded negative") << int(ifDecZero) << qint64(-42) << 5 << 0 << "-00042";
    QTest::addRow("dec field width") << int(ifDec) << qint64(-42) << 5 << 0 << "  -42";
    QTest::addRow("dec int64 min") << int(ifDec) << qint64(INT64_MIN) << 0 << 0 << "-9223372036854775808";
    QTest::addRow("dec int64 max grouped") << int(ifDec) << qint64(INT64_MAX) << 0 << 3 << "9 223 372 036 854 775 807";
    QTest::addRow("hex minus one is low 32 bits") << int(ifHex) << qint64(-1) << 4 << 0 << "FFFFFFFF";
    QTest::addRow("hex padded and grouped") << int(ifHex) << qint64(255) << 4 << 2 << "00 FF";
    QTest::addRow("hex drops high word") << int(ifHex) << qint64(0x123456789A) << 0 << 0 << "3456789A";
    QTest::addRow("hex int32 min") << int(ifHex) << qint64(INT32_MIN) << 0 << 0 << "80000000";
    QTest::addRow("bin padded and grouped") << int(ifBin) << qint64(5) << 8 << 4 << "0000 0101";
    QTest::addRow("bin minus one") << int(ifBin) << qint64(-1) << 0 << 8 << "11111111 11111111 11111111 11111111";
    QTest::addRow("oct zero") << int(ifOct) << qint64(0) << 0 << 0 << "0";
    QTest::addRow("oct int32 max") << int(ifOct) << qint64(INT32_MAX) << 0 << 0 << "17777777777";
}

void TestNumText::intToText()
{
    QFETCH(int, func);
    QFETCH(qint64, value);
    QFETCH(int, digits);
    QFETCH(int, group);
    QFETCH(QString, expected);
    const auto d = uint16_t(digits), g = uint16_t(group);
    QString text;
    switch (func) {
    case ifDec: text = IntToDecStr(value, d, g, false); break;
    case ifDecZero: text = IntToDecStr(value, d, g, true); break;
    case ifHex: text = IntToHexStr(value, d, g); break;
    case ifOct: text = IntToOctStr(value, d, g); break;
    case ifBin: text = IntToBinStr(value, d, g); break;
    }
    QCOMPARE(text, expected);
}

void TestNumText::textToInt_data()
{
    QTest::addColumn<int>("func");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::addRow("hex minus without prefix") << int(ifHex) << "-1F" << true << qint64(-31);
    QTest::addRow("hex spaces and lower case") << int(ifHex) << "$ff ff" << true << qint64(65535);
    QTest::addRow("hex empty") << int(ifHex) << "" << false << qint64(0);
    QTest::addRow("hex prefix alone") << int(ifHex) << "$" << false << qint64(0);
    QTest::addRow("hex bad digit") << int(ifHex) << "$1G" << false << qint64(0);
    QTest::addRow("hex 64 bits all ones") << int(ifHex) << "$FFFFFFFFFFFFFFFF" << true << qint64(-1);
    QTest::addRow("hex int64 max") << int(ifHex) << "7FFFFFFFFFFFFFFF" << true << qint64(INT64_MAX);
    QTest::addRow("hex leading zeros do not count") << int(ifHex) << "$0000000000000000001" << true << qint64(1);
    QTest::addRow("hex beyond 64 bits") << int(ifHex) << "$10000000000000000" << false << qint64(0);
    QTest::addRow("oct with prefix") << int(ifOct) << "%17" << true << qint64(15);
    QTest::addRow("oct digit 8") << int(ifOct) << "18" << false << qint64(0);
    QTest::addRow("oct prefix alone") << int(ifOct) << "%" << true << qint64(0);
    QTest::addRow("oct empty") << int(ifOct) << "" << false << qint64(0);
    QTest::addRow("oct 64 bits all ones") << int(ifOct) << "%1777777777777777777777" << true << qint64(-1);
    QTest::addRow("oct 2^64 wraps to zero") << int(ifOct) << "%2000000000000000000000" << true << qint64(0);
    QTest::addRow("bin minus before prefix") << int(ifBin) << "-!101" << true << qint64(-5);
    QTest::addRow("bin grouped") << int(ifBin) << "!0000 0101" << true << qint64(5);
    QTest::addRow("bin digit 2") << int(ifBin) << "!102" << false << qint64(0);
    QTest::addRow("bin prefix after minus only once") << int(ifBin) << "!!1" << false << qint64(0);
    QTest::addRow("bin 65 ones wrap") << int(ifBin) << QString(65, u'1') << true << qint64(-1);
}

void TestNumText::textToInt()
{
    QFETCH(int, func);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    int64_t result = 12345;
    bool success = false;
    switch (func) {
    case ifHex: success = TryHexStrToInt(text, result); break;
    case ifOct: success = TryOctStrToInt(text, result); break;
    case ifBin: success = TryBinStrToInt(text, result); break;
    }
    QCOMPARE(success, ok);
    if (ok || text.isEmpty())
        QCOMPARE(qint64(result), value);
}

void TestNumText::raisingParsers_data()
{
    QTest::addColumn<int>("func");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("value");
    QTest::addRow("oct raises for 9") << int(ifOct) << "9" << "9 ist kein gültiger Oktalwert" << qint64(0);
    QTest::addRow("hex raises for xyz") << int(ifHex) << "xyz" << "xyz ist kein gültiger Hexwert" << qint64(0);
    QTest::addRow("bin raises for 12") << int(ifBin) << "12" << "12 ist kein gültiger Binärwert" << qint64(0);
    QTest::addRow("dec raises for 12x") << int(ifDec) << "12x" << "'12x' ist kein gültiger Integerwert" << qint64(0);
    QTest::addRow("hex returns value") << int(ifHex) << "$10" << "" << qint64(16);
    QTest::addRow("oct returns value") << int(ifOct) << "%10" << "" << qint64(8);
    QTest::addRow("bin returns value") << int(ifBin) << "!10" << "" << qint64(2);
    QTest::addRow("dec returns value") << int(ifDec) << "-10" << "" << qint64(-10);
}

void TestNumText::raisingParsers()
{
    QFETCH(int, func);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(qint64, value);
    try {
        int64_t v = 0;
        switch (func) {
        case ifHex: v = HexStrToInt(text); break;
        case ifOct: v = OctStrToInt(text); break;
        case ifBin: v = BinStrToInt(text); break;
        case ifDec: v = DecStrToInt32(text); break;
        }
        QVERIFY2(message.isEmpty(), "no exception raised");
        QCOMPARE(qint64(v), value);
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), message);
    }
}

void TestNumText::decimalInt32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::addRow("plus sign") << "+17" << true << 17;
    QTest::addRow("spaces around") << "  -17 " << true << -17;
    QTest::addRow("int32 max") << "2147483647" << true << INT32_MAX;
    QTest::addRow("int32 min") << "-2147483648" << true << INT32_MIN;
    QTest::addRow("one above int32 max") << "2147483648" << false << 0;
    QTest::addRow("one below int32 min") << "-2147483649" << false << 0;
    QTest::addRow("very long") << "99999999999999999999999" << false << 0;
    QTest::addRow("sign alone") << "-" << false << 0;
    QTest::addRow("inner space") << "1 2" << false << 0;
}

void TestNumText::decimalInt32()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int32_t v = 0;
    QCOMPARE(TryDecStrToInt32(text, v), ok);
    if (ok)
        QCOMPARE(v, value);
}

void TestNumText::integerRoundTrip_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addRow("zero") << qint64(0);
    QTest::addRow("minus one") << qint64(-1);
    QTest::addRow("int32 min") << qint64(INT32_MIN);
    QTest::addRow("int32 max") << qint64(INT32_MAX);
    QTest::addRow("uint32 max") << qint64(UINT32_MAX);
    QTest::addRow("2^32 wraps to zero") << (qint64(1) << 32);
    QTest::addRow("int64 min") << qint64(INT64_MIN);
    QTest::addRow("int64 max") << qint64(INT64_MAX);
    QTest::addRow("mixed bits") << qint64(0x5A5A5A5A);
}

void TestNumText::integerRoundTrip()
{
    QFETCH(qint64, value);
    // The notations with a base of two write the low 32 bits as an unsigned number.
    const qint64 low32 = qint64(uint32_t(uint64_t(value)));
    for (uint16_t group : {uint16_t(0), uint16_t(3), uint16_t(4)}) {
        int64_t back = 0;
        QVERIFY(TryHexStrToInt(u'$' + IntToHexStr(value, 0, group), back));
        QCOMPARE(qint64(back), low32);
        QVERIFY(TryOctStrToInt(u'%' + IntToOctStr(value, 11, group), back));
        QCOMPARE(qint64(back), low32);
        QVERIFY(TryBinStrToInt(u'!' + IntToBinStr(value, 32, group), back));
        QCOMPARE(qint64(back), low32);
        if (value >= INT32_MIN && value <= INT32_MAX) {
            int32_t dec = 0;
            QVERIFY(TryDecStrToInt32(RemoveSpaces(IntToDecStr(value, 12, group, false)), dec));
            QCOMPARE(qint64(dec), value);
            QVERIFY(TryDecStrToInt32(RemoveSpaces(IntToDecStr(value, 12, group, true)), dec));
            QCOMPARE(qint64(dec), value);
        }
    }
}

// ---- Floats ----------------------------------------------------------------------------

static bool Near(long double a, long double b, long double relTol = 1e-15L)
{
    return std::fabs(a - b) <= relTol * std::max<long double>(1, std::fabs(b));
}

void TestNumText::textToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addRow("decimal comma") << "2,5" << "" << true << 2.5;
    QTest::addRow("trailing separator") << "2," << "" << true << 2.0;
    QTest::addRow("leading separator") << ",5" << "" << true << 0.5;
    QTest::addRow("signed exponent") << "-1,5E3" << "" << true << -1500.0;
    QTest::addRow("lower case exponent") << "+1e-3" << "" << true << 0.001;
    QTest::addRow("spaces around") << "  7 " << "" << true << 7.0;
    QTest::addRow("point with point separator") << "1.25" << "." << true << 1.25;
    QTest::addRow("point with system separator") << "1.25" << "" << false << 0.0;
    QTest::addRow("comma with point separator") << "1,25" << "." << false << 0.0;
    QTest::addRow("empty") << "" << "" << false << 0.0;
    QTest::addRow("separator alone") << "," << "" << false << 0.0;
    QTest::addRow("sign alone") << "-" << "" << false << 0.0;
    QTest::addRow("exponent without digits") << "2E" << "" << false << 0.0;
    QTest::addRow("two separators") << "1,2,3" << "" << false << 0.0;
    QTest::addRow("inner space") << "1 000" << "" << false << 0.0;
    QTest::addRow("two signs") << "+-1" << "" << false << 0.0;
    QTest::addRow("overflow") << "1E5000" << "" << false << 0.0;
    QTest::addRow("letter") << "2,5x" << "" << false << 0.0;
}

void TestNumText::textToFloat()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(bool, ok);
    QFETCH(double, value);
    long double v = -99;
    QCOMPARE(TryTextToFloat(text, v, sep.isEmpty() ? QChar() : sep[0]), ok);
    if (ok)
        QVERIFY2(Near(v, value), qPrintable(QString::number(double(v))));
}

void TestNumText::fixedFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("expected");
    QTest::addRow("two decimals") << 3.14159 << 10 << 2 << "" << "3,14";
    QTest::addRow("padded decimals") << 2.5 << 10 << 3 << "" << "2,500";
    QTest::addRow("half rounds away from zero") << 0.125 << 10 << 2 << "" << "0,13";
    QTest::addRow("negative half away from zero") << -2.5 << 10 << 0 << "" << "-3";
    QTest::addRow("rounded to zero loses sign") << -0.001 << 15 << 2 << "" << "0,00";
    QTest::addRow("precision limits decimals") << 123.456 << 4 << 2 << "" << "123,50";
    QTest::addRow("rounded once, not twice") << 0.1449 << 3 << 2 << "" << "0,14";
    QTest::addRow("carry into new digit") << 9.996 << 10 << 2 << "" << "10,00";
    QTest::addRow("integer part beyond precision is general") << 123456.0 << 4 << 2 << "" << "1,235E5";
    QTest::addRow("own separator") << 1.5 << 10 << 1 << "." << "1.5";
    QTest::addRow("no decimals") << 1234.4 << 10 << 0 << "" << "1234";
    QTest::addRow("small value") << 0.000123 << 10 << 6 << "" << "0,000123";
}

void TestNumText::fixedFormat()
{
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(int, decimals);
    QFETCH(QString, sep);
    QFETCH(QString, expected);
    QCOMPARE(FloatToFixed(value, precision, decimals, sep.isEmpty() ? QChar() : sep[0]), expected);
}

void TestNumText::otherFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::addRow("general short") << int(ffGeneral) << 1.5 << 15 << 0 << "1,5";
    QTest::addRow("general large") << int(ffGeneral) << 1.5e15 << 15 << 0 << "1,5E15";
    QTest::addRow("general small") << int(ffGeneral) << 1e-7 << 15 << 0 << "1E-7";
    QTest::addRow("exponent") << int(ffExponent) << 1500.0 << 4 << 2 << "1,500E+03";
    QTest::addRow("exponent negative") << int(ffExponent) << -0.00125 << 3 << 1 << "-1,25E-3";
    QTest::addRow("number grouped") << int(ffNumber) << 1234567.891 << 12 << 2 << "1.234.567,89";
    QTest::addRow("currency") << int(ffCurrency) << 1234.5 << 10 << 2 << "1.234,50 €";
    QTest::addRow("fixed") << int(ffFixed) << 8.25 << 10 << 1 << "8,3";
    QTest::addRow("normalized") << int(ffNormalized) << 1500.0 << 0 << 0 << "1,5E3";
    QTest::addRow("prefix") << int(ffPrefix) << 4700.0 << 2 << 0 << "4,7 k";
}

void TestNumText::otherFormats()
{
    QFETCH(int, format);
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStrF(value, TNumFloatFormat(format), precision, decimals), expected);
}

void TestNumText::engScale_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("scaled");
    QTest::addRow("zero unscaled") << 0.0 << 6 << 0.0;
    QTest::addRow("below femto unscaled") << 5e-16 << 6 << 5e-16;
    QTest::addRow("above 1e15 unscaled") << 2e15 << 6 << 2e15;
    QTest::addRow("femto") << 1e-15 << 1 << 1.0;
    QTest::addRow("milli band start") << 9.99e-5 << 5 << 0.0999;
    QTest::addRow("unscaled band start") << 0.0999 << 6 << 0.0999;
    QTest::addRow("unscaled band end") << 998.0 << 6 << 998.0;
    QTest::addRow("kilo band start") << 999.0 << 7 << 0.999;
    QTest::addRow("mega band start") << -999000.0 << 8 << -0.999;
    QTest::addRow("tera") << 1e15 << 10 << 1000.0;
}

void TestNumText::engScale()
{
    QFETCH(double, value);
    QFETCH(int, index);
    QFETCH(double, scaled);
    long double v = value;
    int i = 0;
    EngScale(v, i);
    QCOMPARE(i, index);
    QVERIFY2(Near(v, scaled, 1e-12L), qPrintable(QString::number(double(v))));
}

void TestNumText::engText_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addRow("kilo trailing zeros dropped") << 0 << 1500.0 << "1,5E3";
    QTest::addRow("milli whole mantissa") << 0 << 0.05 << "50E-3";
    QTest::addRow("unscaled band four decimals") << 0 << 0.09991 << "0,0999";
    QTest::addRow("zero") << 0 << 0.0 << "0";
    QTest::addRow("three becomes plain") << 0 << 3.0 << "3";
    QTest::addRow("trailing zero of two decimals dropped") << 0 << 12.5 << "12,5";
    QTest::addRow("micro exponent") << 0 << 4.7e-5 << "47E-6";
    QTest::addRow("zero keeps its four zeros") << 4 << 0.0 << "0,0000";
    QTest::addRow("tiny negative rounds to unsigned zero") << 4 << -1e-16 << "0,0000";
    QTest::addRow("negative kilo") << 0 << -1500.0 << "-1,5E3";
    QTest::addRow("micro band starts at 9.99e-8") << 0 << 2.5e-7 << "0,25E-6";
    QTest::addRow("nano") << 0 << 4.7e-8 << "47E-9";
    QTest::addRow("whole number, no scaling") << 1 << 1234.6 << "1235";
    QTest::addRow("whole number halves to even") << 1 << 2.5 << "2";
    QTest::addRow("three digits keep zeros") << 3 << 4700.0 << "4,70E3";
    QTest::addRow("rounding carries to 1,00") << 3 << 999.6 << "1,00E3";
    QTest::addRow("mantissa halves to even") << 2 << 0.125 << "0,12";
    QTest::addRow("two digits of three integer digits") << 2 << 123.0 << "120";
    QTest::addRow("eight digits") << 8 << 3.14159265358 << "3,1415927";
    QTest::addRow("digits above eight held to eight") << 12 << 3.14159265358 << "3,1415927";
}

void TestNumText::engText()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FloatToEngStr(uint16_t(digits), QChar(), value), expected);
    if (expected.contains(u','))
        QCOMPARE(FloatToEngStr(uint16_t(digits), u'.', value), QString(expected).replace(u',', u'.'));
}

void TestNumText::prefixText_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("gap");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addRow("milli with gap") << 3 << " " << 0.00047 << "0,470 m";
    QTest::addRow("unscaled no gap no letter") << 3 << " " << 0.5 << "0,500";
    QTest::addRow("kilo without gap") << 2 << "" << 4700.0 << "4,7k";
    QTest::addRow("digits zero counts as two") << 0 << " " << 2.2e6 << "2,2 M";
    QTest::addRow("micro sign") << 3 << " " << 1e-6 << "1,00 \u00B5";
    QTest::addRow("whole number") << 1 << " " << 1234.4 << "1234";
    QTest::addRow("negative giga") << 4 << " " << -3.3e9 << "-3,300 G";
}

void TestNumText::prefixText()
{
    QFETCH(int, digits);
    QFETCH(QString, gap);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FloatToPrefixStr(uint16_t(digits), gap, QChar(), value), expected);
}

void TestNumText::prefixParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addRow("mega with space") << "2,2 M" << "" << true << 2200000.0;
    QTest::addRow("kilo without space") << "4,7k" << "" << true << 4700.0;
    QTest::addRow("micro sign") << "100\u00B5" << "" << true << 0.0001;
    QTest::addRow("femto") << "3f" << "" << true << 3e-15;
    QTest::addRow("tera") << "1,5 T" << "" << true << 1.5e12;
    QTest::addRow("no prefix") << "1,5" << "" << true << 1.5;
    QTest::addRow("trailing separator") << "3," << "" << true << 3.0;
    QTest::addRow("empty is zero") << "" << "" << true << 0.0;
    QTest::addRow("blank is zero") << "   " << "" << true << 0.0;
    QTest::addRow("own separator") << "1.5 k" << "." << true << 1500.0;
    QTest::addRow("unknown letter") << "5x" << "" << false << 0.0;
    QTest::addRow("letter alone") << "k" << "" << false << 0.0;
    QTest::addRow("u is not micro") << "5u" << "" << false << 0.0;
    QTest::addRow("wrong separator") << "1.5" << "" << false << 0.0;
}

void TestNumText::prefixParse()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(bool, ok);
    QFETCH(double, value);
    long double v = -99;
    QCOMPARE(TryPrefixStrToFloat(text, v, sep.isEmpty() ? QChar() : sep[0]), ok);
    if (ok)
        QVERIFY2(Near(v, value, 1e-15L), qPrintable(QString::number(double(v))));
}

void TestNumText::prefixRoundTrip()
{
    // Eight significant digits survive the trip through every prefix of the table.
    for (double v = 1.234567e-14; v < 1e15; v *= 7.3) {
        for (double sign : {1.0, -1.0}) {
            const QString text = FloatToPrefixStr(8, QStringLiteral(" "), QChar(), sign * v);
            long double back = 0;
            QVERIFY2(TryPrefixStrToFloat(text, back), qPrintable(text));
            QVERIFY2(Near(back, sign * v, 1e-7L), qPrintable(text));
        }
    }
}

void TestNumText::thousandSeparators_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("thSep");
    QTest::addColumn<QString>("expected");
    QTest::addRow("both sides") << "1234567,1234567" << "." << "1.234.567,123.456.7";
    QTest::addRow("negative") << "-1234" << " " << "-1 234";
    QTest::addRow("six digits, none in front") << "123456" << " " << "123 456";
    QTest::addRow("short") << "123" << " " << "123";
    QTest::addRow("exponent after fraction") << "1234,5678E3" << " " << "1 234,567 8E3";
    QTest::addRow("exponent without fraction") << "1500E3" << " " << "1 500E3";
    QTest::addRow("three decimals, none at the end") << "1,500" << " " << "1,500";
    QTest::addRow("no separator trims") << " 12345 " << "" << "12345";
    QTest::addRow("empty") << "" << " " << "";
}

void TestNumText::thousandSeparators()
{
    QFETCH(QString, text);
    QFETCH(QString, thSep);
    QFETCH(QString, expected);
    QCOMPARE(InsertThousandSeparators(text, thSep.isEmpty() ? QChar() : thSep[0]), expected);
}

// ---- Angles ----------------------------------------------------------------------------

void TestNumText::strToAngle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addRow("colon") << "50:30" << true << 50.5;
    QTest::addRow("slash") << "50/30" << true << 50.5;
    QTest::addRow("degree sign") << "50\u00B030" << true << 50.5;
    QTest::addRow("degree and minute signs") << "50\u00B030'" << true << 50.5;
    QTest::addRow("degree, minute, seconds") << "50\u00B030'36" << true << 50.51;
    QTest::addRow("negative with seconds") << "-8:15:36" << true << -8.26;
    QTest::addRow("negative zero degrees") << "-0:30" << true << -0.5;
    QTest::addRow("decimal degrees") << "12,5" << true << 12.5;
    QTest::addRow("decimal minutes") << "54:19,5" << true << 54.325;
    QTest::addRow("degrees with empty rest") << "50:" << true << 50.0;
    QTest::addRow("empty seconds") << "50:30:" << true << 50.5;
    QTest::addRow("minutes 60") << "50:75" << false << 0.0;
    QTest::addRow("minutes with letter") << "50:3x" << false << 0.0;
    QTest::addRow("degrees not a number") << "abc:10" << false << 0.0;
    QTest::addRow("seconds 60") << "50:30:60" << false << 0.0;
    QTest::addRow("closing mark after seconds") << "50\u00B030'15\"" << false << 0.0;
    QTest::addRow("negative minutes count against the degrees") << "8:-15" << true << 7.75;
    QTest::addRow("decimal point") << "12.5" << false << 0.0;
    QTest::addRow("empty text") << "" << false << 0.0;
}

void TestNumText::strToAngle()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    long double v = -99;
    QCOMPARE(TryStrToAngle(text, v), ok);
    if (ok || text.isEmpty())
        QVERIFY2(Near(v, value, 1e-12L), qPrintable(QString::number(double(v), 'g', 17)));
}

void TestNumText::angleToStr_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("decimal");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addRow("minutes 54.325") << int(afDecMinutes) << 6 << 3 << "" << 54.325 << "54:19,5";
    QTest::addRow("minutes whole degrees") << int(afDecMinutes) << 8 << 2 << "" << 10.0 << "10:00";
    QTest::addRow("minutes carry into degrees") << int(afDecMinutes) << 6 << 3 << "" << 9.99999 << "10:00,0";
    QTest::addRow("minutes negative below one degree") << int(afDecMinutes) << 6 << 3 << "" << -0.5 << "-0:30,0";
    QTest::addRow("minutes three-digit degrees") << int(afDecMinutes) << 6 << 3 << "" << 120.25 << "120:15,0";
    QTest::addRow("minutes single digit padded") << int(afDecMinutes) << 8 << 4 << "" << 3.125 << "3:07,50";
    QTest::addRow("minutes own separator") << int(afDecMinutes) << 6 << 3 << "." << 54.325 << "54:19.5";
    QTest::addRow("seconds negative") << int(afSeconds) << 10 << 4 << "" << -7.5 << "-7:30:00";
    QTest::addRow("seconds with decimals") << int(afSeconds) << 10 << 5 << "" << 50.51 << "50:30:36,0";
    QTest::addRow("seconds carry into minutes and degrees") << int(afSeconds) << 10 << 4 << "" << 10.999999 << "11:00:00";
    QTest::addRow("seconds carry into minutes") << int(afSeconds) << 10 << 4 << "" << 10.5 - 1e-6 << "10:30:00";
    QTest::addRow("decimal degrees") << int(afDecDegree) << 8 << 3 << "" << 54.325 << "54,325";
}

void TestNumText::angleToStr()
{
    QFETCH(int, format);
    QFETCH(int, digits);
    QFETCH(int, decimal);
    QFETCH(QString, sep);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(AngleToStr(TAngleFormat(format), uint16_t(digits), uint16_t(decimal),
                        sep.isEmpty() ? QChar() : sep[0], value),
             expected);
}

void TestNumText::angleRoundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("decimal");
    QTest::addColumn<double>("tolerance");  // half a unit of the last written place, degrees
    QTest::addRow("decimal degrees, six decimals") << int(afDecDegree) << 12 << 6 << 0.5e-6;
    QTest::addRow("decimal minutes, four decimals") << int(afDecMinutes) << 12 << 6 << 0.5e-4 / 60;
    QTest::addRow("decimal minutes, whole") << int(afDecMinutes) << 8 << 2 << 0.5 / 60;
    QTest::addRow("seconds, two decimals") << int(afSeconds) << 12 << 6 << 0.5e-2 / 3600;
    QTest::addRow("seconds, whole") << int(afSeconds) << 10 << 4 << 0.5 / 3600;
}

void TestNumText::angleRoundTrip()
{
    QFETCH(int, format);
    QFETCH(int, digits);
    QFETCH(int, decimal);
    QFETCH(double, tolerance);
    // An irregular step visits values next to every minute and second boundary, and the
    // values between -1 and 0 whose sign lives only in the degree text.
    for (double v = -180.0; v <= 180.0; v += 0.0137) {
        const QString text = AngleToStr(TAngleFormat(format), uint16_t(digits), uint16_t(decimal), QChar(), v);
        long double back = 0;
        QVERIFY2(TryStrToAngle(text, back), qPrintable(text));
        QVERIFY2(std::fabs(double(back) - v) <= tolerance * (1 + 1e-9),
                 qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(v, 0, 'g', 17).arg(text).arg(double(back), 0, 'g', 17)));
    }
}

QTEST_GUILESS_MAIN(TestNumText)
#include "tst_numtext.moc"
