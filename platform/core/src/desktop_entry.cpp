#include "platform/desktop_entry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/machine_root.h"

namespace platform {
namespace {

// A string value: backslash, line breaks and tabs as escapes, a leading
// blank as "\s".
std::string Escaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == ' ' && i == 0) out += "\\s";
    else out += c;
  }
  return out;
}

// One Exec argument: in double quotes when it holds a reserved character,
// with ", `, $ and \ escaped inside them; a literal "%" is "%%".
std::string ExecArgument(const std::string& argument) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string text;
  for (char c : argument) text += c == '%' ? std::string("%%") : std::string(1, c);
  if (!text.empty() && text.find_first_of(kReserved) == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Home() {
  if (const std::string home = Environment("HOME"); !home.empty()) return home;
  const passwd* pw = getpwuid(getuid());
  return pw ? pw->pw_dir : "/tmp";
}

}  // namespace

std::string DesktopEntryText(const DesktopEntry& entry) {
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.4\nName=" + Escaped(entry.name) + "\n";
  if (!entry.comment.empty()) text += "Comment=" + Escaped(entry.comment) + "\n";
  std::string exec;
  for (const std::string& argument : entry.exec) exec += (exec.empty() ? "" : " ") + ExecArgument(argument);
  text += "Exec=" + Escaped(exec) + "\n";
  if (!entry.tryExec.empty()) text += "TryExec=" + Escaped(entry.tryExec) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + Escaped(entry.icon) + "\n";
  text += "Terminal=false\n";
  if (!entry.categories.empty()) {
    text += "Categories=";
    for (const std::string& category : entry.categories) text += Escaped(category) + ";";
    text += "\n";
  }
  if (!entry.startupWMClass.empty()) text += "StartupWMClass=" + Escaped(entry.startupWMClass) + "\n";
  return text;
}

std::string ApplicationsFolder() {
  if (const std::string data = Environment("XDG_DATA_HOME"); !data.empty()) return data + "/applications";
  if (InMachineRootOfItsOwn()) return {};
  if (geteuid() == 0) return "/usr/local/share/applications";
  return Home() + "/.local/share/applications";
}

std::string AutostartFolder() {
  if (const std::string config = Environment("XDG_CONFIG_HOME"); !config.empty()) return config + "/autostart";
  if (InMachineRootOfItsOwn()) return {};
  return Home() + "/.config/autostart";
}

bool InMachineRootOfItsOwn() { return !Environment("SPARLO_ROOT").empty() || !Environment("SPARLO_SYSTEM_RECORD").empty(); }

bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry) {
  const std::string folder = path.substr(0, path.find_last_of('/'));
  if (!MakeFolders(folder)) return false;
  const std::string text = DesktopEntryText(entry);
  std::string temporary = folder + "/.desktop-entry-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool written = fchmod(fd, 0644) == 0;
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    written = n > 0;
    if (written) done += std::size_t(n);
  }
  written = close(fd) == 0 && written;
  if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace platform
