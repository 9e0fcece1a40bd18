/*
 * Converts layout lengths from twips to pixels, rounding each to the nearest. At 96 DPI, 1440
 * twips give 96 pixels, and 100 twips give 6.67, rounded to 7.
 */
#include "window/twips.h"

#include <cmath>

namespace tovrik {

namespace {
constexpr double Twips_Per_Inch = 1440.0;
}

int twips_to_pixels(int twips, double logicalDpi) {
    return static_cast<int>(std::lround(twips * logicalDpi / Twips_Per_Inch));
}

QRect twips_rect(int left, int top, int width, int height, double logicalDpi) {
    return QRect(twips_to_pixels(left, logicalDpi), twips_to_pixels(top, logicalDpi),
                 twips_to_pixels(width, logicalDpi), twips_to_pixels(height, logicalDpi));
}

}  // namespace tovrik
