// Engine log: three levels, written to standard output by default and capturable
// in tests. Game modules format their own prefixes; this layer adds none.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

std::string_view logLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);
// printf-style lines formatted into a reused buffer: no heap allocation in a frame
// unless a capture keeps the line or it is longer than the buffer.
void infof(const char* format, ...) __attribute__((format(printf, 1, 2)));
void writef(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Number of error-level lines since start (for the --strict exit code).
int errorCount();
// Standard output echo on/off (tests silence it; captures still receive lines).
void setEcho(bool on);

// What of a key, signature or identifier may be written to a log or a file: at
// most its first four characters (none of a short one), then its length,
// "abcd…(40 chars)"; "(empty)" for an empty one.
std::string masked(std::string_view secret);
}  // namespace log

// Collects every line written while it lives. Captures nest; each sees all lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view text) const;  // any line containing the text
  int count(std::string_view text) const;      // lines containing the text
  void clear() { lines_.clear(); }

 private:
  friend void log::write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

}  // namespace eng
