#pragma once
// The window's layout is given in twips (1/1440 inch); Qt places widgets in
// device-independent pixels, which are 1/96 inch at the screen's logical DPI.

#include <QRect>

namespace tovrik {

// Pixels for a length in twips at the given logical DPI (96 gives 15 twips a pixel).
int twips_to_pixels(int twips, double logicalDpi);

// A rectangle given as left, top, width and height in twips.
QRect twips_rect(int left, int top, int width, int height, double logicalDpi);

}  // namespace tovrik
