// Temporary folders for tests.
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <string>

namespace testing_support {

namespace {
// Every test program links this file: its HTTP client reaches loopback addresses only.
[[maybe_unused]] const bool kLoopbackOnly = (::setenv("PERFECT_SPOT_LOOPBACK_ONLY", "1", 1), true);
}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "perfect-spot-test-XXXXXX").string();
  if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
