#pragma once

// The program's pictures, all drawn by code at start so that they are sharp at any display
// scale: moon phases, star signs, button glyphs and the program icon.

#include <QIcon>
#include <QImage>
#include <QPixmap>

class QPainter;

#include <cstdint>

constexpr int MoonPhaseCount = 8;   // TLunarPhase order: new, waxing ... waning crescent
constexpr int MoonPhaseSize = 22;   // logical pixels, square
constexpr int StarSignCount = 12;   // from 0 "Widder" to 11 "Fische"
constexpr int StarSignSize = 32;    // logical pixels, square

// The moon as seen from the northern hemisphere (waxing lit on the right) on a yellow
// square, the key colour the printout replaces by its row's fill; with keyed false the ground
// is transparent instead, as in the window. A null pixmap for an index outside 0 ... 7.
QPixmap MoonPhasePicture(int index, qreal dpr = 1, bool keyed = true);
constexpr QRgb MoonPhaseBackground = 0xFFFFFF00;  // yellow
// The same moon drawn into px × px pixels on the given background, for printing at the
// device's own resolution; a background that is not opaque gives a premultiplied image. A null image for an index outside 0 ... 7.
QImage MoonPhaseImage(int index, int px, QRgb background = MoonPhaseBackground);
// The zodiac symbol of the sign on a round badge, transparent around it. A null pixmap for
// an index outside 0 ... 11.
QPixmap StarSignPicture(int index, qreal dpr = 1);

enum TGlyph : uint8_t {
    glYearBack,        // "Ein Jahr zurück"
    glQuarterBack,     // "Drei Monate zurück"
    glToday,           // "heutiger Tag"
    glQuarterForward,  // "Drei Monate vor"
    glYearForward,     // "Ein Jahr vor"
    glPrint,
    glCalc,
    glSettings,
    glInfo,
    glExit,
};
constexpr int GlyphCount = 10;

// Nominal glyph edge in logical pixels: 24 for the navigation buttons, 32 for the others.
int GlyphSize(TGlyph g);
// A button glyph as an icon that renders itself at whatever size and scale it is asked for;
// the disabled mode is a pale grey version.
QIcon ButtonGlyph(TGlyph g);
QPixmap ButtonGlyphPixmap(TGlyph g, int size, qreal dpr = 1);

// A calendar sheet, for the window and the tray.
QIcon ProgramIcon();
// The same drawing on any painter (the installed PNG and SVG icons), filling a 100 × 100 box.
void PaintProgramIcon(QPainter &p);
QPixmap ProgramIconPixmap(int size, qreal dpr = 1);
