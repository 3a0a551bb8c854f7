// A Ghostscript that waits, in every job of one user, until the test lets it
// render: the machine's Ghostscript is a script in the test's folder that
// reads a line from a FIFO (the gate) before it becomes the real one, for
// that user's jobs only. Made in a fixture whose machine root is the one in
// use (it sets the machine's Ghostscript key).
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/types.h"
#include "testing/registry_values.h"
#include "testing/machine_root_fixture.h"

namespace setup_tests {

class GatedGhostscript {
 public:
  GatedGhostscript(const std::string& folder, uid_t user) {
    namespace fs = std::filesystem;
    const std::string gate = folder + "/gate";
    if (::mkfifo(gate.c_str(), 0666) != 0) return;
    ::chmod(gate.c_str(), 0666);
    opener_ = ::open(gate.c_str(), O_RDWR | O_CLOEXEC);  // a writer, so that a reader waits for lines
    gs_ = testing_support::WriteFile(folder + "/gs-wrapper/gs", "#!/bin/sh\n[ \"$(id -u)\" = " +
                                                                     std::to_string(user) + " ] && read line < '" +
                                                                     gate + "'\nexec /usr/bin/gs \"$@\"\n");
    for (const std::string& path : {fs::path(gs_).parent_path().string(), gs_})
      fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    Install();
  }
  // Makes it the machine's Ghostscript (again: an installation sets the
  // real one).
  void Install() const {
    testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL\\Ghostscript\\8.54", "GS_DLL", gs_);
  }
  ~GatedGhostscript() {
    if (opener_ >= 0) ::close(opener_);
  }
  GatedGhostscript(const GatedGhostscript&) = delete;
  GatedGhostscript& operator=(const GatedGhostscript&) = delete;

  bool Made() const { return opener_ >= 0; }
  // Lets that many of the user's renderings go on.
  bool Open(int renderings = 3) {
    std::string lines;
    for (int i = 0; i < renderings; ++i) lines += "go\n";
    return ::write(opener_, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  }

 private:
  int opener_ = -1;
  std::string gs_;
};

}  // namespace setup_tests
