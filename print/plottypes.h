#pragma once

// Points and rectangles on paper, in centimetres.

struct TFPoint {
    double X = 0;
    double Y = 0;
};

// Used both for rectangles and for the four paper margins.
struct TFRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

#include <cstdint>

// A colour as $00BBGGRR, the form the INI file keeps.
using TColor = uint32_t;
