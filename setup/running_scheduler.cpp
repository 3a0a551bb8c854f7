#include "running_scheduler.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace setup {

namespace {

// At most `most` bytes of a file; nullopt when it cannot be read or is longer.
std::optional<std::string> ReadBounded(const std::string& path, std::size_t most) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text.size() + static_cast<std::size_t>(n) > most) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// The lines of a table of /proc/net after its heading.
std::vector<std::string> TableLines(const char* path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool OnThisComputer(const std::string& host) {
  return host == "localhost" || host == "localhost.localdomain" || host == "ip6-localhost" || host == "::1" ||
         host == "[::1]" || host.rfind("127.", 0) == 0;
}

// The inodes of the sockets that listen at `address`.
std::set<unsigned long> ListeningSockets(const std::string& address) {
  std::set<unsigned long> inodes;
  if (!address.empty() && address[0] == '/') {
    // "Num RefCount Protocol Flags Type St Inode Path"; a listening socket
    // has the flag __SO_ACCEPTCON.
    constexpr unsigned long kListening = 0x10000;
    for (const std::string& line : TableLines("/proc/net/unix")) {
      std::istringstream fields(line);
      std::string num, refs, protocol, flags, type, state, path;
      unsigned long inode = 0;
      if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path)) continue;
      if (path == address && (std::strtoul(flags.c_str(), nullptr, 16) & kListening) != 0) inodes.insert(inode);
    }
    return inodes;
  }
  const std::size_t colon = address.find_last_of(':');
  const std::string host = address.substr(0, colon), port = colon == std::string::npos ? "" : address.substr(colon + 1);
  if (!OnThisComputer(host))
    throw std::runtime_error("the print service at " + address + " is not on this computer");
  const unsigned long number = std::strtoul(port.c_str(), nullptr, 10);
  // "sl local_address rem_address st ... uid timeout inode"; 0A is LISTEN.
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"})
    for (const std::string& line : TableLines(table)) {
      std::istringstream fields(line);
      std::string sl, local, remote, state, queues, timer, retransmits, uid, timeout;
      unsigned long inode = 0;
      if (!(fields >> sl >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
        continue;
      const std::size_t at = local.find_last_of(':');
      if (state == "0A" && at != std::string::npos && std::strtoul(local.c_str() + at + 1, nullptr, 16) == number)
        inodes.insert(inode);
    }
  return inodes;
}

std::string Text(const std::string& path) {
  std::string text = ReadBounded(path, 4096).value_or("");
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Whether the process `pid` holds one of the sockets; `denied` is set when
// its descriptors cannot be looked at.
bool HoldsOneOf(const std::string& pid, const std::set<unsigned long>& sockets, bool& denied) {
  const std::string folder = "/proc/" + pid + "/fd";
  DIR* fds = ::opendir(folder.c_str());
  if (fds == nullptr) {
    denied = denied || errno == EACCES || errno == EPERM;
    return false;
  }
  bool holds = false;
  while (const dirent* entry = ::readdir(fds)) {
    char target[64];
    const ssize_t n = ::readlinkat(::dirfd(fds), entry->d_name, target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    unsigned long inode = 0;
    if (std::sscanf(target, "socket:[%lu]", &inode) == 1 && sockets.count(inode) != 0) {
      holds = true;
      break;
    }
  }
  ::closedir(fds);
  return holds;
}

// The process id of the cupsd that holds one of the sockets; empty when none.
std::string SchedulerHolding(const std::set<unsigned long>& sockets, bool& denied) {
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) throw std::runtime_error(std::string("cannot read /proc: ") + std::strerror(errno));
  std::string found;
  while (const dirent* entry = ::readdir(processes)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (Text("/proc/" + pid + "/comm") != "cupsd") continue;
    if (HoldsOneOf(pid, sockets, denied)) {
      found = pid;
      break;
    }
  }
  ::closedir(processes);
  return found;
}

}  // namespace

SchedulerFolders RunningSchedulerFolders(const std::string& address) {
  const std::set<unsigned long> sockets = ListeningSockets(address);
  if (sockets.empty()) throw std::runtime_error("no print service listens at " + address);
  bool denied = false;
  const std::string pid = SchedulerHolding(sockets, denied);
  if (pid.empty())
    throw std::runtime_error("cannot find the scheduler of the print service at " + address +
                             (denied ? " among the processes this user may look at: run sparlo-install as root"
                                     : ": no scheduler (cupsd) of this computer listens there"));
  const std::optional<std::string> commandLine = ReadBounded("/proc/" + pid + "/cmdline", 65536);
  std::vector<std::string> argv;
  for (std::size_t at = 0; commandLine && at < commandLine->size();) {
    const std::size_t end = commandLine->find('\0', at);
    argv.push_back(commandLine->substr(at, end - at));
    at = end == std::string::npos ? commandLine->size() : end + 1;
  }
  const std::optional<std::string> conf = CupsFilesConfOf(argv);
  if (!commandLine || !conf)
    throw std::runtime_error("cannot tell which configuration the scheduler of the print service at " + address +
                             " (process " + pid + ") reads");
  const std::optional<std::string> text = ReadBounded(*conf, kMostCupsFilesConfBytes);
  if (!text) throw std::runtime_error("cannot read " + *conf + ", the configuration of the print service at " + address);
  const std::optional<SchedulerFolders> folders = FoldersOf(*text);
  if (!folders) throw std::runtime_error(*conf + " names a folder that is no absolute path");
  return *folders;
}

}  // namespace setup
