// A folder of one fuzzing run for the files a target hands to its parser:
// made in the temporary folder (TMPDIR, else /tmp) as the program starts,
// and removed with everything in it when the run ends, however it ends.
// libFuzzer ends a run by exit() (its time or run count is up), but by
// _Exit() after a crash, a time-out, an interrupt or too much memory, and a
// signal it does not catch ends it at once: so beside the removal at exit a
// small process of the run's own waits for the run to end and removes the
// folder then. That process keeps the run's standard output and error open
// until the folder is gone, so whoever reads the run's output to its end
// finds the folder removed.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_scratch {

inline void RemoveFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Waits, in a process of its own, until the run has ended (its end of the
// pipe closes), then removes the folder. Made before the run has threads.
inline void WatchForTheEnd(const std::string& folder) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) std::abort();
  const pid_t watcher = ::fork();
  if (watcher < 0) std::abort();
  if (watcher == 0) {
    ::close(ends[1]);
    // An interrupt of the terminal, or a stop of the whole group, ends the
    // run: this process still has to clean up after it.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(s, SIG_IGN);
    char none = 0;
    while (::read(ends[0], &none, 1) < 0 && errno == EINTR) {
    }
    RemoveFolder(folder);
    _exit(0);
  }
  ::close(ends[0]);  // ends[1] stays open here until the run ends
}

inline const std::string& Folder();

inline std::string MakeFolder() {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern =
      std::string(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp") + "/sparlo-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  WatchForTheEnd(pattern);
  std::atexit([] { RemoveFolder(Folder()); });
  return pattern;
}

// The run's folder (no trailing "/"). Its name outlives every destructor
// run at exit: the removal at exit needs it.
inline const std::string& Folder() {
  static const std::string& folder = *new std::string(MakeFolder());
  return folder;
}

// Made as the program starts, while it is a single thread.
inline const bool made = !Folder().empty();

}  // namespace fuzz_scratch
