#pragma once
// What Form1 looks like, once for both views: every control with its kind,
// caption, place in twips, colours, font and place in the focus order; the
// window's title and inner size. The Qt window (window/form1.cpp) and the
// Win32 window (win/form1_window.cpp) loop over this table; each draws a kind
// with its own toolkit's control.

#include <array>
#include <cstdint>
#include <string_view>

#include "extract/limits.h"

namespace tovrik::form {

// A rectangle in twips (1/1440 inch), as the design gives places.
struct TwipsRect {
    int left, top, width, height;
    constexpr int right() const { return left + width; }
    friend constexpr bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// Pixels for a length in twips at a number of pixels an inch, to the nearest
// pixel (96 dpi gives 15 twips a pixel). Both views place by this one rule.
constexpr int twips_to_pixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

enum class ControlKind {
    CommandButton,
    CheckBox,
    DriveList,       // a drop-down list of the drives
    FolderList,      // the folders from the drive's root down, and the current one's subfolders
    SingleFileList,  // a file list of which one file is chosen
    MultiFileList,   // a file list of which any files are chosen
    Heading,         // a fixed text over a list
    Frame,           // a captioned frame around the column boxes
    StatusLine,      // a text that widens to what it shows, up to a right edge
};

struct Rgb {
    std::uint8_t red, green, blue;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kFormGrey{128, 128, 128};
inline constexpr Rgb kHeadingGrey{224, 224, 224};

// What a control's background is; Plain: the toolkit's own look of the control.
enum class Background { Plain, FormGrey, HeadingGrey };
// What its text is; Plain: the toolkit's usual text colour.
enum class TextColour { Plain, White };

enum class FontRole { Form, Heading, Status };

// Points of each font role: 9 is the usual size of Japanese window texts.
constexpr double font_points(FontRole role) {
    switch (role) {
    case FontRole::Heading: return 11.25;
    case FontRole::Status: return 9.75;
    case FontRole::Form: break;
    }
    return 9.0;
}

inline constexpr int kNoTabStop = -1;

struct ControlLayout {
    std::string_view name;     // the control's name in the design
    ControlKind kind;
    std::string_view caption;  // UTF-8; what it shows from the start
    TwipsRect place;           // in the window's inner area
    Background background;
    TextColour text;
    FontRole font;
    int tabPosition;           // 0 first; kNoTabStop: never takes the focus
};

inline constexpr std::string_view kTitle = "Tovrik Ver.1.0";
inline constexpr int kInnerWidth = 7200;
inline constexpr int kInnerHeight = 6840;
inline constexpr Background kFormBackground = Background::FormGrey;

// The controls, in the order they are made (which is also the Win32 ids' order).
enum Control : int { Command1, Command2, Check1, Drive1, Dir1, Label2, File1, Label3, File2, Frame1, Label1, kControlCount };

inline constexpr std::array<ControlLayout, kControlCount> kControls{{
    {"Command1", ControlKind::CommandButton, "開   始", {3960, 120, 1455, 495}, Background::Plain, TextColour::Plain, FontRole::Form, 0},
    {"Command2", ControlKind::CommandButton, "終了", {5760, 120, 1335, 495}, Background::Plain, TextColour::Plain, FontRole::Form, 1},
    {"Check1", ControlKind::CheckBox, "ＣＳＶファイルの１行目を無条件抽出する", {120, 120, 3495, 375}, Background::FormGrey,
     TextColour::White, FontRole::Form, 6},
    {"Drive1", ControlKind::DriveList, "", {120, 720, 2175, 300}, Background::Plain, TextColour::Plain, FontRole::Form, 4},
    {"Dir1", ControlKind::FolderList, "", {120, 1080, 2175, 930}, Background::Plain, TextColour::Plain, FontRole::Form, 2},
    {"Label2", ControlKind::Heading, "　　　CSVファイル", {120, 2160, 2175, 255}, Background::HeadingGrey, TextColour::Plain,
     FontRole::Heading, kNoTabStop},
    {"File1", ControlKind::SingleFileList, "", {120, 2400, 2175, 1710}, Background::Plain, TextColour::Plain, FontRole::Form, 3},
    {"Label3", ControlKind::Heading, "　　　リストファイル", {120, 4320, 2175, 255}, Background::HeadingGrey, TextColour::Plain,
     FontRole::Heading, kNoTabStop},
    {"File2", ControlKind::MultiFileList, "", {120, 4560, 2175, 1710}, Background::Plain, TextColour::Plain, FontRole::Form, 5},
    {"Frame1", ControlKind::Frame, "抽出項目選択", {2640, 720, 4455, 5535}, Background::FormGrey, TextColour::White, FontRole::Form,
     kNoTabStop},
    // The status line: its width while empty; it grows to its text up to kLabel1RightEdge.
    {"Label1", ControlKind::StatusLine, "", {480, 6480, 60, 315}, Background::FormGrey, TextColour::White, FontRole::Status,
     kNoTabStop},
}};

// The right edge of Frame1 and Command2, where the status line stops growing.
inline constexpr int kLabel1RightEdge = 7095;

// The column boxes km(0) to km(Km_Max): check boxes in Frame1, in two columns
// of 22, with no caption until a CSV names them. They take the focus after
// every control of the table, in their order; they keep the plain look of a
// check box and the form's font.
inline constexpr int kKmPerColumn = 22;
inline constexpr int kKmFirstTabPosition = 7;
inline constexpr Background kKmBackground = Background::Plain;
inline constexpr FontRole kKmFont = FontRole::Form;

// km(index)'s place inside Frame1.
constexpr TwipsRect km_place(int index) {
    const int column = index / kKmPerColumn;
    const int row = index % kKmPerColumn;
    return {column == 0 ? 120 : 2280, 240 + 240 * row, 1935, 180};
}

// km(index)'s place in the window's inner area.
constexpr TwipsRect km_place_in_window(int index) {
    const TwipsRect frame = kControls[Frame1].place, box = km_place(index);
    return {frame.left + box.left, frame.top + box.top, box.width, box.height};
}

}  // namespace tovrik::form
