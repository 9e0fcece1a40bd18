#pragma once
// Form1's layout in twips, as the Qt window has it: the controls' places, the
// ids the window gives them, and the status line's room.

namespace tovrik::win {

struct Placement {
    int left, top, width, height;
};

inline constexpr int Inner_Width = 7200;
inline constexpr int Inner_Height = 6840;

inline constexpr Placement Command1_Place{3960, 120, 1455, 495};
inline constexpr Placement Command2_Place{5760, 120, 1335, 495};
inline constexpr Placement Check1_Place{120, 120, 3495, 375};
inline constexpr Placement Drive1_Place{120, 720, 2175, 300};
inline constexpr Placement Dir1_Place{120, 1080, 2175, 930};
inline constexpr Placement Label2_Place{120, 2160, 2175, 255};
inline constexpr Placement File1_Place{120, 2400, 2175, 1710};
inline constexpr Placement Label3_Place{120, 4320, 2175, 255};
inline constexpr Placement File2_Place{120, 4560, 2175, 1710};
inline constexpr Placement Frame1_Place{2640, 720, 4455, 5535};
inline constexpr Placement Label1_Place{480, 6480, 60, 315};
// The status line grows to its text up to the right edge of Frame1 and Command2.
inline constexpr int Label1_Right_Edge = 7095;

// The column boxes stand in two columns of 22 inside Frame1.
inline constexpr Placement km_place(int index) {
    const int column = index / 22;
    const int row = index % 22;
    return {column == 0 ? 120 : 2280, 240 + 240 * row, 1935, 180};
}

// Control ids; a probe of the window finds its controls by them.
enum ControlId : int {
    Id_Command1 = 101,
    Id_Command2,
    Id_Check1,
    Id_Drive1,
    Id_Dir1,
    Id_Label2,
    Id_File1,
    Id_Label3,
    Id_File2,
    Id_Frame1,
    Id_Label1,
    Id_Km0 = 200,  // km(i) is Id_Km0 + i
};

inline constexpr wchar_t Window_Class[] = L"TovrikForm1";
inline constexpr wchar_t Caption[] = L"Tovrik Ver.1.0";

// Twips at a number of pixels an inch.
inline int twips_to_pixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

}  // namespace tovrik::win
