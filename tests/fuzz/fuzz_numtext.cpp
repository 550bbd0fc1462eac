// Every number and angle parser of the number texts, and the formatters on what they read.
// The first byte chooses the decimal separator.

#include "core/numtext.h"

#include <QString>

#include <cmath>

using namespace numtext;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QChar seps[4] = {QChar(), u',', u'.', u'/'};
    const QChar sep = seps[data[0] & 3];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    int64_t i = 0;
    if (TryHexStrToInt(text, i))
        IntToHexStr(i, 16, 4);
    if (TryOctStrToInt(text, i))
        IntToOctStr(i, 22, 3);
    if (TryBinStrToInt(text, i))
        IntToBinStr(i, 64, 8);
    for (int64_t (*parse)(const QString &) : {HexStrToInt, OctStrToInt, BinStrToInt}) {
        try {
            parse(text);
        } catch (const EMessageError &) {
        }
    }
    int32_t i32 = 0;
    if (TryDecStrToInt32(text, i32))
        IntToDecStr(i32, 12, 3, true);
    try {
        DecStrToInt32(text);
    } catch (const EMessageError &) {
    }

    long double v = 0;
    if (TryTextToFloat(text, v, sep)) {
        if (!std::isfinite(v))
            std::abort();
        for (int f = ffGeneral; f <= ffPrefix; ++f)
            FloatToStrF(v, TNumFloatFormat(f), 15, 4, sep);
        FloatToFixed(v, 18, 6, sep);
        FloatToEngStr(5, sep, v);
        InsertThousandSeparators(FloatToStrF(v, ffFixed, 18, 3), u'.');
    }
    if (TryPrefixStrToFloat(text, v, sep))
        FloatToPrefixStr(3, QStringLiteral(" "), sep, v);
    if (TryStrToAngle(text, v, sep))
        for (int f = afDecDegree; f <= afSeconds; ++f)
            AngleToStr(TAngleFormat(f), 3, 6, sep, v);
    return 0;
}
