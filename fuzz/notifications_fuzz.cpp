// Fuzz target: the desktop stand-in's notification record (notifications.json in
// the data folder), read through DesktopNativeServices::readStored. What was read,
// written back and read again, is the same.
#include <cstdint>

#include "engine/io/data_folder.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/desktop_native_services.hpp"

using platform::DesktopNativeServices;

namespace {

// The sizes are compared before the loop, which indexes both lists by a's length and would
// otherwise run past the end of a shorter b.
bool same(const DesktopNativeServices::Stored& a, const DesktopNativeServices::Stored& b) {
  if (a.permission != b.permission || a.scheduled.size() != b.scheduled.size()) return false;
  for (std::size_t i = 0; i < a.scheduled.size(); ++i) {
    const auto &x = a.scheduled[i], &y = b.scheduled[i];
    if (x.identifier != y.identifier || x.title != y.title || x.body != y.body ||
        x.intervalSeconds != y.intervalSeconds || x.repeats != y.repeats)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietLog();
  // The initializer of a function-local static runs once per process, on the first input. It has
  // to come before the first readStored, so that reads and writes go to the scratch folder.
  static const bool overridden = [] {
    eng::DataFolder::setOverride(fuzz::scratch());
    return true;
  }();
  (void)overridden;
  fuzz::writeFile(fuzz::scratch() / DesktopNativeServices::kNotificationFile, fuzz::text(data, size));
  const DesktopNativeServices::Stored stored = DesktopNativeServices::readStored();
  // This replaces the fuzzed text on disk, so the comparison below is between two parsed records
  // and not with the raw input.
  if (!DesktopNativeServices::writeStored(stored)) fuzz::fail("the record could not be written back");
  if (!same(DesktopNativeServices::readStored(), stored))
    fuzz::fail("the record reads differently once written back");
  return 0;
}
