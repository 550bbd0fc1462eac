#include "print/calendarsettings.h"

#include "platform/inifile.h"

#include <cmath>

namespace {

const QString Printer = QStringLiteral("Printer");
const QString Landscape = QStringLiteral("PrintLandscape");
const QString Portrait = QStringLiteral("PrintPortrait");

struct TColorKey {
    const char *Key;
    TColor TCalendarSettings::*Field;
    TColor Default;  // when the file lacks the key
};

const TColorKey ColorKeys[] = {
    {"SundayColor", &TCalendarSettings::SuCol, 0x87D0FF},
    {"SaturdayColor", &TCalendarSettings::SaCol, 0xFFDB91},
    {"HolidayColor", &TCalendarSettings::HoCol, 0x84FBC8},
    {"DatesColor", &TCalendarSettings::DtCol, 0x9FF4FB},
    {"PrivateColor", &TCalendarSettings::PrCol, 0xCF9FFF},
    {"HiddenColor", &TCalendarSettings::HdCol, 0xFFFFFF},
    {"SundayFontColor", &TCalendarSettings::SuFCol, 0x0000FF},
    {"SaturdayFontColor", &TCalendarSettings::SaFCol, 0x000000},
    {"HolidayFontColor", &TCalendarSettings::HoFCol, 0x0000FF},
    {"DatesFontColor", &TCalendarSettings::DtFCol, 0x000000},
    {"PrivateFontColor", &TCalendarSettings::PrFCol, 0x000000},
    {"HiddenFontColor", &TCalendarSettings::HdFCol, 0x000000},
};

struct TFlagKey {
    const char *Key;
    bool TCalendarSettings::*Field;
    bool Default;
};

const TFlagKey FlagKeys[] = {
    {"ShowHolidayNames", &TCalendarSettings::ShowNames, true},
    {"ShowDates", &TCalendarSettings::ShowDates, true},
    {"ShowSaturdays", &TCalendarSettings::ShowSat, true},
    {"ShowPrivate", &TCalendarSettings::ShowPriv, true},
    {"ShowHidden", &TCalendarSettings::ShowHidden, false},
    {"ShowWeeks", &TCalendarSettings::ShowWeeks, false},
};

int Millimetres(double cm)
{
    const double mm = std::nearbyint(cm * 10);
    return std::isfinite(mm) && std::abs(mm) < 1e9 ? int(mm) : 0;
}

void ReadMargins(const TIniFile &ini, const QString &section, TFRect &r)
{
    const auto read = [&](const char *key, double &cm) {
        cm = ini.ReadInteger(section, QLatin1String(key), Millimetres(cm)) / 10.0;
    };
    read("Left", r.Left);
    read("Top", r.Top);
    read("Right", r.Right);
    read("Bottom", r.Bottom);
}

void WriteMargins(TIniFile &ini, const QString &section, const TFRect &r)
{
    ini.WriteInteger(section, QStringLiteral("Left"), Millimetres(r.Left));
    ini.WriteInteger(section, QStringLiteral("Top"), Millimetres(r.Top));
    ini.WriteInteger(section, QStringLiteral("Right"), Millimetres(r.Right));
    ini.WriteInteger(section, QStringLiteral("Bottom"), Millimetres(r.Bottom));
}

}  // namespace

int PageCount(int layout)
{
    static constexpr int Pages[LayoutCount] = {1, 2, 6, 12};
    return layout >= 0 && layout < LayoutCount ? Pages[layout] : 1;
}

bool IsPortraitLayout(int layout)
{
    return layout == 3;
}

TFPoint DefaultPaperSize(bool portrait)
{
    return portrait ? TFPoint{21.0, 29.6} : TFPoint{29.6, 21.0};
}

bool MarginsFit(const TFPoint &paper, const TFRect &rand)
{
    for (const double m : {rand.Left, rand.Top, rand.Right, rand.Bottom})
        if (!std::isfinite(m) || m < 0)
            return false;
    return paper.X - rand.Left - rand.Right > 0 && paper.Y - rand.Top - rand.Bottom > TitleBand;
}

QString MarginsTooLargeText()
{
    return QStringLiteral("Ränder zu groß für das Papier");
}

TFRect CurrentRand(const TCalendarSettings &s, const TFPoint &paper)
{
    if (!IsPortraitLayout(s.Layout))
        return s.LandscapeRand;
    TFRect r = s.PortraitRand;
    if (s.ManualWidth)
        r.Right = paper.X - s.PrintWidth - r.Left;
    return r;
}

void ReadPrintSettings(const TIniFile &ini, TCalendarSettings &s)
{
    s.PrinterName = ini.ReadString(Printer, QStringLiteral("Name"), QString());
    s.Layout = ini.ReadInteger(Printer, QStringLiteral("Layout"), 0);
    if (s.Layout < 0 || s.Layout >= LayoutCount)
        s.Layout = 0;
    for (const TColorKey &c : ColorKeys)
        s.*c.Field = TColor(ini.ReadInteger(Printer, QLatin1String(c.Key), int(c.Default))) & 0xFFFFFF;
    for (const TFlagKey &f : FlagKeys)
        s.*f.Field = ini.ReadBool(Printer, QLatin1String(f.Key), f.Default);
    s.PrintWidth = ini.ReadInteger(Printer, QStringLiteral("PrintWidth"), 120) / 10.0;
    ReadMargins(ini, Landscape, s.LandscapeRand);
    ReadMargins(ini, Portrait, s.PortraitRand);
}

void WritePrintSettings(TIniFile &ini, const TCalendarSettings &s)
{
    ini.WriteString(Printer, QStringLiteral("Name"), s.PrinterName);
    ini.WriteInteger(Printer, QStringLiteral("Layout"), s.Layout);
    for (const TColorKey &c : ColorKeys)
        ini.WriteInteger(Printer, QLatin1String(c.Key), int(s.*c.Field));
    for (const TFlagKey &f : FlagKeys)
        ini.WriteBool(Printer, QLatin1String(f.Key), s.*f.Field);
    ini.WriteInteger(Printer, QStringLiteral("PrintWidth"), Millimetres(s.PrintWidth));
    WriteMargins(ini, Landscape, s.LandscapeRand);
    WriteMargins(ini, Portrait, s.PortraitRand);
}
