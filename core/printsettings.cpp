#include "core/printsettings.h"

#include "core/inikeys.h"
#include "platform/inifile.h"

#include <cmath>

namespace {

// Every default of the colours and switches, once: Created for a preview that read no file,
// Missing for a key the file lacks.
struct TColorKey {
    QLatin1StringView Key;
    TColor TCalendarSettings::*Field;
    TColor Created;
    TColor Missing;
};

constexpr TColorKey ColorKeys[] = {
    {QLatin1StringView("SundayColor"), &TCalendarSettings::SuCol, 0x87D0FF, 0x87D0FF},
    {QLatin1StringView("SaturdayColor"), &TCalendarSettings::SaCol, 0xFFDB91, 0xFFDB91},
    {QLatin1StringView("HolidayColor"), &TCalendarSettings::HoCol, 0x84FBC8, 0x84FBC8},
    {QLatin1StringView("DatesColor"), &TCalendarSettings::DtCol, 0x9FF4FB, 0x9FF4FB},
    {QLatin1StringView("PrivateColor"), &TCalendarSettings::PrCol, 0xCF9FFF, 0xCF9FFF},
    {QLatin1StringView("HiddenColor"), &TCalendarSettings::HdCol, 0xEEE1C8, 0xFFFFFF},
    {QLatin1StringView("SundayFontColor"), &TCalendarSettings::SuFCol, 0x000000, 0x0000FF},
    {QLatin1StringView("SaturdayFontColor"), &TCalendarSettings::SaFCol, 0x000000, 0x000000},
    {QLatin1StringView("HolidayFontColor"), &TCalendarSettings::HoFCol, 0x000000, 0x0000FF},
    {QLatin1StringView("DatesFontColor"), &TCalendarSettings::DtFCol, 0x000000, 0x000000},
    {QLatin1StringView("PrivateFontColor"), &TCalendarSettings::PrFCol, 0x000000, 0x000000},
    {QLatin1StringView("HiddenFontColor"), &TCalendarSettings::HdFCol, 0x000000, 0x000000},
};

struct TFlagKey {
    QLatin1StringView Key;
    bool TCalendarSettings::*Field;
    bool Default;  // the same for creation and a missing key
};

constexpr TFlagKey FlagKeys[] = {
    {QLatin1StringView("ShowHolidayNames"), &TCalendarSettings::ShowNames, true},
    {QLatin1StringView("ShowDates"), &TCalendarSettings::ShowDates, true},
    {QLatin1StringView("ShowSaturdays"), &TCalendarSettings::ShowSat, true},
    {QLatin1StringView("ShowPrivate"), &TCalendarSettings::ShowPriv, true},
    {QLatin1StringView("ShowHidden"), &TCalendarSettings::ShowHidden, false},
    {QLatin1StringView("ShowWeeks"), &TCalendarSettings::ShowWeeks, false},
};

int Millimetres(double cm)
{
    const double mm = std::nearbyint(cm * 10);
    return std::isfinite(mm) && std::abs(mm) < 1e9 ? int(mm) : 0;
}

struct TMarginKey {
    QLatin1StringView Key;
    double TFRect::*Field;
};

constexpr TMarginKey MarginKeys[] = {
    {inikey::Left, &TFRect::Left},
    {inikey::Top, &TFRect::Top},
    {inikey::Right, &TFRect::Right},
    {inikey::Bottom, &TFRect::Bottom},
};

void ReadMargins(const TIniFile &ini, const QString &section, TFRect &r)
{
    for (const TMarginKey &m : MarginKeys)
        r.*m.Field = ini.ReadInteger(section, m.Key, Millimetres(r.*m.Field)) / 10.0;
}

void WriteMargins(TIniFile &ini, const QString &section, const TFRect &r)
{
    for (const TMarginKey &m : MarginKeys)
        ini.WriteInteger(section, m.Key, Millimetres(r.*m.Field));
}

}  // namespace

TCalendarSettings::TCalendarSettings()
{
    for (const TColorKey &c : ColorKeys)
        this->*c.Field = c.Created;
    for (const TFlagKey &f : FlagKeys)
        this->*f.Field = f.Default;
}

void ReadPrintSettings(const TIniFile &ini, TCalendarSettings &s)
{
    using namespace inikey;
    s.PrinterName = ini.ReadString(Printer, PrinterName, QString());
    s.Layout = ini.ReadInteger(Printer, Layout, 0);
    if (s.Layout < 0 || s.Layout >= LayoutCount)
        s.Layout = 0;
    for (const TColorKey &c : ColorKeys)
        s.*c.Field = TColor(ini.ReadInteger(Printer, c.Key, int(c.Missing))) & 0xFFFFFF;
    for (const TFlagKey &f : FlagKeys)
        s.*f.Field = ini.ReadBool(Printer, f.Key, f.Default);
    s.PrintWidth = ini.ReadInteger(Printer, PrintWidth, Millimetres(TCalendarSettings().PrintWidth)) / 10.0;
    ReadMargins(ini, PrintLandscape, s.LandscapeRand);
    ReadMargins(ini, PrintPortrait, s.PortraitRand);
    // -1 for a missing key: the preview keeps its own width or height.
    s.PreviewSize = QSize(ini.ReadInteger(Printer, PreviewWidth, -1), ini.ReadInteger(Printer, PreviewHeight, -1));
}

void WritePrintSettings(TIniFile &ini, const TCalendarSettings &s)
{
    using namespace inikey;
    if (s.PreviewSize.isValid()) {
        ini.WriteInteger(Printer, PreviewWidth, s.PreviewSize.width());
        ini.WriteInteger(Printer, PreviewHeight, s.PreviewSize.height());
    }
    ini.WriteString(Printer, PrinterName, s.PrinterName);
    ini.WriteInteger(Printer, Layout, s.Layout);
    for (const TColorKey &c : ColorKeys)
        ini.WriteInteger(Printer, c.Key, int(s.*c.Field));
    for (const TFlagKey &f : FlagKeys)
        ini.WriteBool(Printer, f.Key, s.*f.Field);
    ini.WriteInteger(Printer, PrintWidth, Millimetres(s.PrintWidth));
    WriteMargins(ini, PrintLandscape, s.LandscapeRand);
    WriteMargins(ini, PrintPortrait, s.PortraitRand);
}
