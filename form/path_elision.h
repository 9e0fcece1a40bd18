#pragma once
// Texts that hold a path (a status such as "/…/B.csvへ 1件　出力しました。", a
// drive's mount point) are shortened in the path's middle when they are wider
// than their place: the path's start, its last name and what the text says
// after it stay, which are the parts that tell one path from another. Written
// once for both views; each measures text with its own fonts.

#include <functional>
#include <string>
#include <string_view>

namespace tovrik::form {

// The width of a text as the view draws it (UTF-16, as both toolkits hold text).
using TextWidth = std::function<int(std::u16string_view)>;

// The text as it is when it fits the width. Otherwise the part between the
// path's first and last separator loses characters from its middle for a "…";
// when even "/…/" does not make it fit, or the path has one separator only,
// the last name and what follows it lose their middle as well, a third of the
// room left for their start, so that both the name (or its start) and the end
// of the text show ("/…/東京.csv を作成で…閉じてから、もう一度開始して下さい）。");
// where that third holds fewer than 4 characters, only the end of the text
// stays. A text with no separator loses its middle. A character beyond the
// BMP is never split.
std::u16string elide_path(std::u16string_view text, char16_t separator, int width, const TextWidth& measure);

// A status line whose path stands at [pathStart, pathEnd) (UTF-16 units of
// text; equal: no path, shortened as elide_path does): the words around the
// path say what happened and why, so they stay whole while the path gives
// way: first its folders lose their middle ("C:\…\ソファー.csv を作成できません
// （他のプログラムが使用中です。…）。"), then its last name, which keeps its
// start and its end ("C:\…\ソ…ー.csv を…"), then the whole path is a "…".
// Only when the words alone are too wide do they lose their end, which is
// the advice that follows the reason; the path then keeps a third of the
// width for its last name ("C:\…\ソファ…csv を作成できません（他のプログラム
// が使用中です…"), or is a "…" when that shows fewer than 4 of its characters.
std::u16string elide_status(std::u16string_view text, std::size_t pathStart, std::size_t pathEnd, char16_t separator,
                            int width, const TextWidth& measure);

// The UTF-16 units of the first bytes of a UTF-8 text: where a byte offset of
// it stands in the text as the views hold it.
std::size_t utf16_length(std::string_view utf8, std::size_t bytes);

}  // namespace tovrik::form
