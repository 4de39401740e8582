// Line breaking of UI text.
#include "engine/ui/text_layout.hpp"

namespace eng {

namespace {
// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Appends the pieces of a word too wide for one line; the last piece stays in `line`.
void breakWord(std::string_view word, float maxWidth, const MeasureText& measure,
               std::vector<std::string>& out, std::string& line) {
  std::size_t i = 0;
  while (i < word.size()) {
    const std::size_t len = std::min(sequenceLength(static_cast<unsigned char>(word[i])), word.size() - i);
    std::string candidate = line;
    candidate.append(word.substr(i, len));
    if (!line.empty() && measure(candidate) > maxWidth) {
      out.push_back(std::move(line));
      line.assign(word.substr(i, len));
    } else {
      line = std::move(candidate);
    }
    i += len;
  }
}

void wrapParagraph(std::string_view para, float maxWidth, const MeasureText& measure,
                   std::vector<std::string>& out) {
  std::string line;
  std::size_t pos = 0;
  bool first = true;
  while (pos <= para.size()) {
    std::size_t end = para.find(' ', pos);
    if (end == std::string_view::npos) end = para.size();
    const std::string_view word = para.substr(pos, end - pos);
    std::string candidate = line;
    if (!first) candidate.push_back(' ');
    candidate.append(word);
    if (first || measure(candidate) <= maxWidth) {
      line = std::move(candidate);
    } else {
      out.push_back(std::move(line));
      line.assign(word);
    }
    first = false;
    // Here `line` is either a fitting run or the word alone; a word too wide even
    // alone is broken between characters.
    if (line.size() == word.size() && measure(line) > maxWidth) {
      line.clear();
      breakWord(word, maxWidth, measure, out, line);
    }
    pos = end + 1;
  }
  out.push_back(std::move(line));
}
}  // namespace

std::vector<std::string> wrapText(std::string_view text, float maxWidth, const MeasureText& measure) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view para = text.substr(pos, end - pos);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    if (maxWidth <= 0.0f)
      lines.emplace_back(para);
    else
      wrapParagraph(para, maxWidth, measure, lines);
    pos = end + 1;
  }
  return lines;
}

}  // namespace eng
