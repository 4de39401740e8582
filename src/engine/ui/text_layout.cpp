// Line breaking of UI text.
#include "engine/ui/text_layout.hpp"

#include <algorithm>

namespace eng {

namespace {
// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// A line is always one contiguous piece of its paragraph (words keep the single
// spaces between them), so lines are found as views and copied once, by the caller.
using LineOut = std::function<void(std::string_view)>;

// Emits the pieces of para[begin, end) (a word too wide for one line); the last
// piece stays the open line [lineBegin, lineEnd).
void breakWord(std::string_view para, std::size_t begin, std::size_t end, float maxWidth,
               const MeasureText& measure, const LineOut& out, std::size_t& lineBegin, std::size_t& lineEnd) {
  lineBegin = lineEnd = begin;
  std::size_t i = begin;
  while (i < end) {
    const std::size_t len = std::min(sequenceLength(static_cast<unsigned char>(para[i])), end - i);
    if (lineEnd > lineBegin && measure(para.substr(lineBegin, i + len - lineBegin)) > maxWidth) {
      out(para.substr(lineBegin, lineEnd - lineBegin));
      lineBegin = i;
    }
    lineEnd = i + len;
    i += len;
  }
}

void wrapParagraph(std::string_view para, float maxWidth, const MeasureText& measure, const LineOut& out) {
  std::size_t lineBegin = 0, lineEnd = 0;  // the open line
  std::size_t pos = 0;
  bool first = true;
  while (pos <= para.size()) {
    std::size_t end = para.find(' ', pos);
    if (end == std::string_view::npos) end = para.size();
    // The open line ends just before this word's space, so the line with the word
    // added runs from the line's start to the word's end.
    if (first) {
      lineBegin = pos;
      lineEnd = end;
    } else if (measure(para.substr(lineBegin, end - lineBegin)) <= maxWidth) {
      lineEnd = end;
    } else {
      out(para.substr(lineBegin, lineEnd - lineBegin));
      lineBegin = pos;
      lineEnd = end;
    }
    first = false;
    // Here the line is either a fitting run or the word alone; a word too wide even
    // alone is broken between characters.
    if (lineBegin == pos && measure(para.substr(pos, end - pos)) > maxWidth)
      breakWord(para, pos, end, maxWidth, measure, out, lineBegin, lineEnd);
    pos = end + 1;
  }
  out(para.substr(lineBegin, lineEnd - lineBegin));
}

void wrapLines(std::string_view text, float maxWidth, const MeasureText& measure, const LineOut& out) {
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view para = text.substr(pos, end - pos);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    if (maxWidth <= 0.0f)
      out(para);
    else
      wrapParagraph(para, maxWidth, measure, out);
    pos = end + 1;
  }
}
}  // namespace

std::vector<std::string> wrapText(std::string_view text, float maxWidth, const MeasureText& measure) {
  std::vector<std::string> lines;
  wrapText(text, maxWidth, measure, lines);
  return lines;
}

void wrapText(std::string_view text, float maxWidth, const MeasureText& measure,
              std::vector<std::string>& lines) {
  std::size_t used = 0;
  std::vector<std::string>* target = &lines;
  wrapLines(text, maxWidth, measure, [&used, target](std::string_view line) {
    if (used < target->size())
      (*target)[used].assign(line);
    else
      target->emplace_back(line);
    ++used;
  });
  lines.resize(used);
}

}  // namespace eng
