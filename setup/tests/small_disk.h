// A small file system over a folder of the machine root for the life of the
// object, holding what the folder held, with its owners and modes. Mounting
// needs root: Mounted() says whether it worked.
#pragma once
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace setup_tests {

class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, std::size_t bytes)
      : folder_(folder.has_filename() ? folder : folder.parent_path()) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) return;
    fs::create_directories(folder_);
    // Owners and modes as the folder holds them (copies are the copier's).
    std::vector<std::pair<fs::path, struct stat>> owners;
    struct stat st {};
    if (::stat(folder_.c_str(), &st) == 0) owners.emplace_back(fs::path(), st);
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
      if (::lstat(entry.path().c_str(), &st) == 0) owners.emplace_back(fs::relative(entry.path(), folder_), st);
    const fs::path saved = folder_.string() + ".saved";
    fs::copy(folder_, saved, fs::copy_options::recursive);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (mounted_) {
      fs::copy(saved, folder_, fs::copy_options::recursive);
      for (const auto& [relative, was] : owners) {
        const fs::path path = relative.empty() ? folder_ : folder_ / relative;
        (void)!::lchown(path.c_str(), was.st_uid, was.st_gid);
        if (!S_ISLNK(was.st_mode)) ::chmod(path.c_str(), was.st_mode & 07777);
      }
    }
    fs::remove_all(saved);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // A command that fills the disk to its last byte (and fails then).
  std::string FillCommand() const { return "dd if=/dev/zero of='" + Filler() + "' bs=65536 2>/dev/null"; }
  void MakeRoom() { std::filesystem::remove(Filler()); }
  // Fills it from here.
  void Fill() const { (void)!std::system(FillCommand().c_str()); }

 private:
  std::string Filler() const { return (folder_ / "filler").string(); }
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace setup_tests
