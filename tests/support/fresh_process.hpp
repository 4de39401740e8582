// What a process loads at its start, or a library that failed to open, is only
// seen in a process of its own: these run one disabled case of the current test
// binary in a fresh process.
#pragma once

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern "C" char** environ;

namespace testing_support {

// Whether the shared library is loaded in this process (it is not loaded by asking).
inline bool libraryLoaded(const char* name) {
  void* h = ::dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

// Runs the named case ("Suite.DISABLED_Case") of this binary alone in a fresh
// process; its exit status, or -1 when it could not run or did not exit.
inline int runAloneInFreshProcess(const std::string& test) {
  const std::string filter = "--gtest_filter=" + test;
  char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()),
                  const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
