#pragma once

// Points and rectangles on paper, in centimetres. Below every layer that uses them: the
// margin dialog edits a TFRect, the plot surface draws with both.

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
