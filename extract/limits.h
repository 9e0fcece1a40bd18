#pragma once

namespace tovrik {

// Fixed limits of the program; the window shows one check box per column.
inline constexpr int Km_Max = 43;   // highest CSV column index handled (44 columns)
inline constexpr int S_Max1 = 300;  // most condition rows taken from one list file
inline constexpr int S_Max2 = 10;   // most conditions taken from one row

}  // namespace tovrik
