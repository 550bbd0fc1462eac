#pragma once

// Points and rectangles on paper, in centimetres, and colour values. Below every layer that
// uses them: the margin dialog edits a TFRect, the plot surface draws with both, the settings
// store margins and colours.

#include <cstdint>

// A platform colour value, $00BBGGRR, as the INI file stores it.
using TColor = uint32_t;

struct TFPoint {
    double X = 0;
    double Y = 0;
};

// Also the four margins of a page.
struct TFRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};
