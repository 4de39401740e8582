// The hostile-file table and the unprivileged runner.
#include "support/hostile_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

namespace testing_support {

namespace fs = std::filesystem;

// The table is built once, on the first call, and shared by reference. Each `make` expects a path
// where nothing exists yet in a folder that does.
const std::vector<HostileFile>& hostileFiles() {
  static const std::vector<HostileFile> table = {
      {"folder", [](const fs::path& p, std::uint64_t) { fs::create_directories(p / "inside"); }},
      {"fifo", [](const fs::path& p, std::uint64_t) { ::mkfifo(p.c_str(), 0644); }},
      {"link to a device", [](const fs::path& p, std::uint64_t) { fs::create_symlink("/dev/zero", p); }},
      {"unreadable",
       [](const fs::path& p, std::uint64_t) {
         // Two bytes of content go in before the mode drops to 000, so a reader's refusal comes
         // from the permissions and not from an empty file.
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         if (fd >= 0) {
           (void)::write(fd, "{}", 2);
           ::close(fd);
         }
         ::chmod(p.c_str(), 0);
       },
       true},
      {"read error", [](const fs::path& p, std::uint64_t) { fs::create_symlink("/proc/self/mem", p); }},
      {"oversized",
       [](const fs::path& p, std::uint64_t cap) {
         // Sparse: one byte over the cap costs no disk and no time.
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         // With a cap of 1024, ftruncate sets the length to 1025 without writing any data.
         if (fd >= 0) {
           (void)::ftruncate(fd, static_cast<off_t>(cap + 1));
           ::close(fd);
         }
       }},
  };
  return table;
}

bool runWithoutRoot(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child < 0) return false;
  // The group is dropped first: once the user is no longer root, setegid would be refused. Status
  // 3 means the drop failed, which the parent reads as false. `_exit` skips the exit handlers and
  // stdio buffers copied from the parent.
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) ::_exit(3);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  // A child ended by a signal counts as a failed check too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_support
