// Line breaking of UI text: explicit newlines, then greedy word wrapping within a
// width; a word wider than the width is broken between characters (UTF-8 aware).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Width of a run of text in pixels (the text renderer's font metrics, or a fake in tests).
using MeasureText = std::function<float(std::string_view)>;

// Lines of `text` no wider than `maxWidth` where possible (a single character wider
// than the width still gets a line of its own). maxWidth <= 0: newlines only.
// Spaces at which a line was broken are dropped.
std::vector<std::string> wrapText(std::string_view text, float maxWidth, const MeasureText& measure);
// The same into `lines`, reusing its strings: re-wrapping a text of as many lines
// no longer than before allocates nothing.
void wrapText(std::string_view text, float maxWidth, const MeasureText& measure,
              std::vector<std::string>& lines);

}  // namespace eng
