// An installation for every user of the computer: one machine root that the
// system's record names, laid out as a Windows machine keeps its users apart
// (the machine's registry and program files root's; each user's hive and
// folders their own; the folders every user writes into shared and sticky;
// the usage statistics, which every user's jobs write, root's to make
// names beside: statistics_folder.h).
#pragma once
#include <string>
#include <vector>

namespace setup {

// Gives a freshly installed machine root the owners and modes of a machine
// root for several users. Throws std::runtime_error with the reason.
void ShareMachineRoot(const std::string& root);

// Takes the mark of the installation for every user away again, with the
// machine's state that no user keeps: its registry, the print service
// account's profile, the named objects, the empty folders. The usage
// statistics and the printed documents stay in the machine root.
void UnshareMachineRoot(const std::string& root);

// Root's profile folder in the installation for every user
// (platform/user_profile.h), which root's own use of the installation makes:
// the installer's steps run as root and would make it too. One that was not
// there when the object was made goes when it goes, with the folders above
// it that were made for it.
class RootsProfileLeftAsFound {
 public:
  RootsProfileLeftAsFound();
  ~RootsProfileLeftAsFound();
  RootsProfileLeftAsFound(const RootsProfileLeftAsFound&) = delete;
  RootsProfileLeftAsFound& operator=(const RootsProfileLeftAsFound&) = delete;

 private:
  std::vector<std::string> missing_;  // the profile folder and those above it that were missing, deepest first
};

// Records `root` as the machine root of every user (platform::SystemRootRecordPath).
void WriteSystemRecord(const std::string& root);
// Removes the record (and its folder when that is empty); whether there was one.
bool RemoveSystemRecord();

}  // namespace setup
