#include "testing/raster.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

extern char** environ;

namespace testing_support {

pid_t StartProgram(const std::vector<std::string>& argv, const std::string& stdinFile, const std::string& stdoutFile,
                   bool errorsToo) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!stdinFile.empty()) posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDONLY, 0);
  if (!stdoutFile.empty())
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!stdoutFile.empty() && errorsToo) posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& stdinFile, const std::string& stdoutFile,
               bool errorsToo) {
  const pid_t pid = StartProgram(argv, stdinFile, stdoutFile, errorsToo);
  if (pid <= 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

GreyRaster RasterisePage(const std::string& file, int dpi, int page) {
  GreyRaster raster;
  std::string out = file + ".page" + std::to_string(page) + ".ppm";
  if (RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-dInterpolateControl=0",
                  "-r" + std::to_string(dpi), "-dFirstPage=" + std::to_string(page),
                  "-dLastPage=" + std::to_string(page), "-sOutputFile=" + out, file}) != 0)
    return raster;
  std::ifstream in(out, std::ios::binary);
  // "P6", width, height and maximum, with "#" comment lines between them.
  std::string magic;
  int fields[3] = {};
  in >> magic;
  for (int& field : fields) {
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 16, '\n');
    in >> field;
  }
  in.get();
  raster.width = fields[0];
  raster.height = fields[1];
  raster.rgb.resize(size_t(raster.width) * raster.height * 3);
  in.read(reinterpret_cast<char*>(raster.rgb.data()), raster.rgb.size());
  if (!in || magic != "P6") raster = {};
  unlink(out.c_str());
  return raster;
}

Inks InksOf(const std::string& file, int dpi) {
  Inks inks;
  const std::string pattern = file + ".inks%d.pam";
  if (RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pamcmyk32", "-r" + std::to_string(dpi),
                  "-sOutputFile=" + pattern, file}) != 0)
    return inks;
  double sums[4] = {};
  bool read = false;
  for (int page = 1;; ++page) {
    const std::string out = file + ".inks" + std::to_string(page) + ".pam";
    std::ifstream in(out, std::ios::binary);
    if (!in) break;
    // "P7", then "WIDTH w", "HEIGHT h", "DEPTH 4", ... up to "ENDHDR".
    std::string line;
    long width = 0, height = 0;
    while (std::getline(in, line) && line != "ENDHDR") {
      if (line.rfind("WIDTH ", 0) == 0) width = std::stol(line.substr(6));
      if (line.rfind("HEIGHT ", 0) == 0) height = std::stol(line.substr(7));
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    std::filesystem::remove(out);
    if (!in || pixels.empty()) return inks;
    unsigned long long channel[4] = {};
    for (size_t i = 0; i < pixels.size(); i += 4)
      for (int c = 0; c < 4; ++c) channel[c] += pixels[i + c];
    for (int c = 0; c < 4; ++c) sums[c] += double(channel[c]) / (255.0 * double(width) * double(height));
    read = true;
  }
  if (read)
    for (int c = 0; c < 4; ++c) inks.cmyk[c] = sums[c];
  return inks;
}

}  // namespace testing_support
