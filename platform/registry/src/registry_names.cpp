/*
 * Turns registry paths and names into the forms the hives store, and checks their lengths.
 * SplitKeyPath cuts a backslash path into key names, and FoldName folds ASCII case for comparison.
 * UserHiveFileName maps a user name to a hive file name: the name is folded, and each byte other
 * than a lowercase letter, digit, "_", "-" or "." becomes "%" and its hex. UserFromHiveFileName
 * undoes that escape, so it gives back the folded name, not the name as first written.
 */
#include "registry_names.h"

#include "platform/errors.h"
#include "hex_text.h"
#include "registry_error.h"

namespace platform::registry {

namespace {
constexpr std::string_view kHiveExtension = ".hive";
constexpr std::size_t kMaxFileName = 255;  // NAME_MAX
}  // namespace

KeyPath SplitKeyPath(win::LPCSTR subKey) {
  KeyPath path;
  if (subKey == nullptr) return path;
  std::string_view rest(subKey);
  // A single trailing backslash is dropped, so "A\B\" splits like "A\B", and a lone "\" gives an
  // empty path, meaning the key itself.
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  if (rest.empty()) return path;
  for (;;) {
    auto slash = rest.find('\\');
    std::string_view name = rest.substr(0, slash);
    // A leading backslash or two in a row ("A\\B") gives an empty name and fails, as does any name
    // longer than kMaxKeyNameLength.
    if (name.empty() || name.size() > kMaxKeyNameLength) Fail(win::ERROR_INVALID_PARAMETER);
    path.push_back(name);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return path;
}

std::string FoldName(std::string_view name) {
  std::string folded(name);
  // Only ASCII A to Z are folded; bytes above 127 stay as they are, so names that differ only in
  // non-ASCII case stay distinct.
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

std::string_view ValueName(win::LPCSTR name) {
  std::string_view view = name ? std::string_view(name) : std::string_view();
  // A null name reads as the empty name.
  if (view.size() > kMaxValueNameLength) Fail(win::ERROR_INVALID_PARAMETER);
  return view;
}

std::string UserFileStem(std::string_view user) {
  std::string folded = FoldName(user);
  // For "." or "..", every dot is escaped, so the stem can never name the folder itself or its
  // parent.
  bool onlyDots = folded.find_first_not_of('.') == std::string::npos;  // "." and ".." are no file names
  std::string file;
  for (unsigned char c : folded) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || (c == '.' && !onlyDots);
    if (plain) {
      file += static_cast<char>(c);
    } else {
      file += '%';
      platform::AppendHex(file, c);
    }
  }
  return file;
}

std::string UserHiveFileName(std::string_view user) {
  if (user.empty()) return {};
  std::string file = UserFileStem(user) + std::string(kHiveExtension);
  // An empty result tells the caller that the user has no usable file name.
  if (file.size() > kMaxFileName) return {};
  return file;
}

std::string UserFromHiveFileName(std::string_view fileName) {
  // "x.hive" gives "x", but a bare ".hive" or a name without the extension gives empty, which
  // callers take as not a hive.
  if (fileName.size() <= kHiveExtension.size() || !fileName.ends_with(kHiveExtension)) return {};
  fileName.remove_suffix(kHiveExtension.size());
  auto hexDigit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string user;
  for (std::size_t i = 0; i < fileName.size(); ++i) {
    if (fileName[i] != '%') {
      user += fileName[i];
      continue;
    }
    // "%" needs two characters after it: "a%2e" decodes, while "a%2" returns empty.
    if (i + 2 >= fileName.size()) return {};
    int high = hexDigit(fileName[i + 1]), low = hexDigit(fileName[i + 2]);
    if (high < 0 || low < 0) return {};
    // For "%2e", this is 2*16+14 = 46, a ".".
    user += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return user;
}

}  // namespace platform::registry
