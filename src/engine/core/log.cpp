// Engine log sinks: standard output plus any live LogCapture.
#include "engine/core/log.hpp"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

namespace eng {
namespace {
// Built on first call, so a capture constructed during static initialisation still finds the list,
// and the list outlives it. The pointers are not owned; each capture adds and removes itself.
std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> list;
  return list;
}
bool g_echo = true;
int g_errors = 0;
}  // namespace

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

namespace log {
void write(LogLevel level, std::string_view text) {
  // Counted before the echo test, so errors still count while echo is off.
  if (level == LogLevel::Error) ++g_errors;
  if (g_echo) {
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    if (level == LogLevel::Info) {
      std::fprintf(out, "%.*s\n", static_cast<int>(text.size()), text.data());
    } else {
      // Passing data() to %s works because logLevelName returns views of whole string literals,
      // which end in a zero; the text has no such guarantee and needs its length.
      std::fprintf(out, "[%s] %.*s\n", logLevelName(level).data(), static_cast<int>(text.size()),
                   text.data());
    }
    std::fflush(out);
  }
  // Each capture gets its own copy, since text may point into writeList's buffer, which the next
  // formatted line overwrites.
  for (LogCapture* c : captures()) c->lines_.push_back({level, std::string(text)});
}
namespace {
void writeList(LogLevel level, const char* format, std::va_list args) {
  static std::array<char, 1024> buffer;  // main thread only, as game state
  std::va_list again;
  // The first vsnprintf uses up args, so a second pass over a long line needs this copy.
  va_copy(again, args);
  const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  if (n < 0) {
    va_end(again);
    return;
  }
  // n leaves out the terminator: 1023 characters fit the 1024-byte buffer, while 1024 would lose
  // the last one and are formatted again into a string of 1025.
  if (static_cast<std::size_t>(n) < buffer.size()) {
    write(level, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  } else {
    std::string longer(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(longer.data(), longer.size(), format, again);
    write(level, std::string_view(longer.data(), static_cast<std::size_t>(n)));
  }
  va_end(again);
}
}  // namespace

void infof(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  writeList(LogLevel::Info, format, args);
  va_end(args);
}
void writef(LogLevel level, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  writeList(level, format, args);
  va_end(args);
}
void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }
int errorCount() { return g_errors; }
void setEcho(bool on) { g_echo = on; }

std::string masked(std::string_view secret) {
  if (secret.empty()) return "(empty)";
  // Four characters of a short secret would be half of it.
  const std::size_t shown = secret.size() > 8 ? 4 : 0;
  // Nine characters "abcdefghi" give "abcd…(9 chars)"; eight give "…(8 chars)".
  return std::string(secret.substr(0, shown)) + "…(" + std::to_string(secret.size()) + " chars)";
}
}  // namespace log

LogCapture::LogCapture() { captures().push_back(this); }
LogCapture::~LogCapture() {
  // Erased by address rather than popped, so captures may end in any order.
  auto& list = captures();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }
// Counts lines, not occurrences: a line holding the text twice adds one, and an empty text matches
// every line.
int LogCapture::count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(text) != std::string::npos;
  }));
}

}  // namespace eng
