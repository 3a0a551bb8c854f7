// reg: the registry from the command line, with Windows' reg syntax, output
// and exit codes (0 success, 1 failure). Without /f it asks before it
// overwrites or deletes, but only when standard input is a terminal:
// otherwise the answer is No, so a script never hangs waiting for a user.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"
#include "reg_arguments.h"
#include "reg_display.h"

using namespace win;

namespace {

// Printed on standard output after Add and Delete succeed.
constexpr const char* kSuccess = "The operation completed successfully.\n";
// Shown in place of the system's text for ERROR_FILE_NOT_FOUND, as ErrorMessage does.
constexpr const char* kNotFound = "ERROR: The system was unable to find the specified registry key or value.\n";

// A failed registry call, reported in reg's words.
struct Failure {
  // The registry's error code. main turns it into a message on standard error and exit code 1.
  LONG code;
};

void Check(LONG code) {
  // Any code other than ERROR_SUCCESS unwinds to main's handler.
  if (code != ERROR_SUCCESS) throw Failure{code};
}

// Another process may grow a value between the size and the read; reg then
// reads again, but only so often, as a damaged hive could report wrong sizes.
constexpr int kReadAttempts = 16;

void CheckRetry(int attempt) {
  // Called after each retry. Attempt 16 throws, so a read runs at most 16 times before it fails
  // with ERROR_MORE_DATA.
  if (attempt >= kReadAttempts) throw Failure{static_cast<LONG>(ERROR_MORE_DATA)};
}

// Message texts end in line breaks. Those are stripped so "ERROR: " and the text end in exactly
// one newline.
std::string ErrorMessage(LONG code) {
  if (code == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return kNotFound;
  std::string text = ErrorText(static_cast<DWORD>(code));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Used when the system has no text for the code.
  if (text.empty()) text = "The registry call failed with error " + std::to_string(code) + ".";
  return "ERROR: " + text + "\n";
}

HKEY RootKey(reg::Root root) {
  switch (root) {
    case reg::Root::LocalMachine: return HKEY_LOCAL_MACHINE;
    case reg::Root::CurrentUser: return HKEY_CURRENT_USER;
    case reg::Root::ClassesRoot: return HKEY_CLASSES_ROOT;
    case reg::Root::Users: return HKEY_USERS;
  }
  // Reached only for a value outside the enumeration.
  return HKEY_LOCAL_MACHINE;
}

// An open key, closed at the end of its scope.
class Key {
 public:
  // Throws on failure. No destructor runs then, so only a key that actually opened is ever closed.
  Key(HKEY root, const std::string& subKey, REGSAM access) { Check(RegOpenKeyExA(root, subKey.c_str(), 0, access, &key_)); }
  ~Key() { RegCloseKey(key_); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// An empty name is the key's default value.
struct Value {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// The value at `index`, nothing past the last.
std::optional<Value> ValueAt(HKEY key, DWORD index) {
  // `continue` runs CheckRetry(++attempt): the first read is attempt 0, and the 17th try throws.
  for (int attempt = 0;; CheckRetry(++attempt)) {
    DWORD maxName = 0, maxData = 0;
    // Asks for the current longest value name and data sizes. The name length excludes the
    // terminator, which explains the +1 below.
    Check(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData,
                           nullptr, nullptr));
    std::string name(maxName + 1, '\0');
    std::vector<BYTE> data(maxData);
    DWORD nameLength = maxName + 1, dataLength = maxData;
    Value value;
    LONG result = RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &value.type, data.data(), &dataLength);
    // Index past the last value: the end of the enumeration.
    if (result == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) return std::nullopt;
    // A value grew since the sizes were read: ask again.
    if (result == static_cast<LONG>(ERROR_MORE_DATA)) continue;
    Check(result);
    // nameLength now holds the characters written, without the terminator.
    value.name = name.substr(0, nameLength);
    value.data.assign(data.begin(), data.begin() + dataLength);
    return value;
  }
}

// The name of the subkey at `index`, read the same way as ValueAt, with the same retries.
std::optional<std::string> SubKeyAt(HKEY key, DWORD index) {
  for (int attempt = 0;; CheckRetry(++attempt)) {
    DWORD maxName = 0;
    Check(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &maxName, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr));
    std::string name(maxName + 1, '\0');
    DWORD length = maxName + 1;
    LONG result = RegEnumKeyExA(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) return std::nullopt;
    if (result == static_cast<LONG>(ERROR_MORE_DATA)) continue;
    Check(result);
    return name.substr(0, length);
  }
}

// Asks the size first, then reads into a buffer of that size. It retries when the value grew in
// between and gives nullopt when the value does not exist or was deleted in between.
std::optional<Value> QueryValue(HKEY key, const std::string& name) {
  for (int attempt = 0;; CheckRetry(++attempt)) {
    Value value{name, 0, {}};
    DWORD size = 0;
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (result == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return std::nullopt;
    Check(result);
    value.data.resize(size);
    result = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
    if (result == static_cast<LONG>(ERROR_MORE_DATA)) continue;
    if (result == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return std::nullopt;
    Check(result);
    // The second call may report fewer bytes than the first did.
    value.data.resize(size);
    return value;
  }
}

std::string Join(const std::string& parent, const std::string& child) {
  // An empty parent means the root itself, so no leading backslash appears.
  return parent.empty() ? child : parent + "\\" + child;
}

// Asks the question; only a user at a terminal can say Yes.
bool Confirm(const std::string& question) {
  // The question is printed even without a terminal, so the output records what was asked.
  std::fputs(question.c_str(), stdout);
  if (!isatty(STDIN_FILENO)) {
    std::fputs("No (standard input is not a terminal; use /f to confirm)\n", stdout);
    return false;
  }
  // Makes the question visible before the program blocks on input.
  std::fflush(stdout);
  std::string answer;
  // End of input counts as No.
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

int Cancelled() {
  std::fputs("The operation was canceled by the user.\n", stdout);
  return 1;
}

std::string ShownName(const reg::Command& command) {
  return command.value == reg::ValueChoice::Named ? command.valueName : "(Default)";
}

// The value that /v or /ve names ("" for the default value).
std::string ChosenValue(const reg::Command& command) {
  return command.value == reg::ValueChoice::Named ? command.valueName : std::string();
}

// Lists one key's values and subkeys, or with /s every key below it. Returns 0, or 1 when a search
// for one value found none.
int Query(const reg::Command& command) {
  HKEY root = RootKey(command.root);
  bool oneValue = command.value != reg::ValueChoice::None;
  std::string out;
  if (!command.recursive) {
    Key key(root, command.subKey, KEY_READ);
    if (oneValue) {
      out += "\n" + command.keyName + "\n";
      auto value = QueryValue(key.get(), ChosenValue(command));
      // Only a missing named value is an error. A missing default value shows as "(value not
      // set)".
      if (!value && command.value == reg::ValueChoice::Named) throw Failure{static_cast<LONG>(ERROR_FILE_NOT_FOUND)};
      out += value ? reg::ValueLine(value->name, value->type, value->data) : "    (Default)    REG_SZ    (value not set)\n";
      out += "\n";
    } else {
      std::string values;
      for (DWORD i = 0; auto value = ValueAt(key.get(), i); ++i) values += reg::ValueLine(value->name, value->type, value->data);
      // As Windows' reg: the key's own line only above its values.
      out += values.empty() ? "\n" : "\n" + command.keyName + "\n" + values + "\n";
      // Subkeys are listed after the values with their full names.
      for (DWORD i = 0; auto sub = SubKeyAt(key.get(), i); ++i) out += command.keyName + "\\" + *sub + "\n";
    }
    std::fputs(out.c_str(), stdout);
    return 0;
  }
  // /s: every key below, depth first, without recursion (a hive may be deep).
  Key(root, command.subKey, KEY_READ);  // a missing key is an error, not an empty search
  // Paths relative to command.subKey. "" is the starting key itself.
  std::vector<std::string> pending = {""};
  int matches = 0;
  while (!pending.empty()) {
    std::string relative = pending.back();
    pending.pop_back();
    std::string sub = Join(command.subKey, relative);
    std::string shown = relative.empty() ? command.keyName : command.keyName + "\\" + relative;
    std::optional<Key> key;
    try {
      key.emplace(root, sub, KEY_READ);
    } catch (const Failure& failure) {
      // A key enumerated earlier but gone by the time it is opened is skipped, not reported.
      if (failure.code == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) continue;  // deleted meanwhile
      throw;
    }
    if (oneValue) {
      if (auto value = QueryValue(key->get(), ChosenValue(command))) {
        std::printf("\n%s\n%s", shown.c_str(), reg::ValueLine(value->name, value->type, value->data).c_str());
        ++matches;
      }
    } else {
      std::printf("\n%s\n", shown.c_str());
      for (DWORD i = 0; auto value = ValueAt(key->get(), i); ++i)
        std::fputs(reg::ValueLine(value->name, value->type, value->data).c_str(), stdout);
    }
    std::vector<std::string> children;
    for (DWORD i = 0; auto child = SubKeyAt(key->get(), i); ++i) children.push_back(Join(relative, *child));
    // The children are pushed in reverse, so the first child is popped next. For children a, b, c
    // the stack gets c, b, a, and a is visited first with its whole subtree.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  // A full listing has no match count and always succeeds.
  if (!oneValue) return 0;
  std::printf("\nEnd of search: %d match(es) found.\n", matches);
  return matches > 0 ? 0 : 1;
}

// Creates the key if needed and, with /v or /ve, sets the value. Without /f it asks before
// overwriting an existing value.
int Add(const reg::Command& command) {
  HKEY root = RootKey(command.root);
  bool setsValue = command.value != reg::ValueChoice::None;
  if (setsValue && !command.force) {
    HKEY existing = nullptr;
    // A key that cannot be opened has no value to overwrite, so nothing is asked.
    if (RegOpenKeyExA(root, command.subKey.c_str(), 0, KEY_QUERY_VALUE, &existing) == ERROR_SUCCESS) {
      bool exists = RegQueryValueExA(existing, ChosenValue(command).c_str(), nullptr, nullptr, nullptr, nullptr) ==
                    ERROR_SUCCESS;
      RegCloseKey(existing);
      if (exists && !Confirm("Value " + ShownName(command) + " exists, overwrite(Yes/No)? ")) return Cancelled();
    }
  }
  HKEY key = nullptr;
  Check(RegCreateKeyExA(root, command.subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr));
  LONG result = ERROR_SUCCESS;
  if (setsValue)
    result = RegSetValueExA(key, ChosenValue(command).c_str(), 0, command.type, command.data.data(),
                            static_cast<DWORD>(command.data.size()));
  // The key is closed before Check can throw, so a failed set does not leave it open.
  RegCloseKey(key);
  Check(result);
  std::fputs(kSuccess, stdout);
  return 0;
}

// Opening the key first makes a missing key fail with the not-found message before any question is
// asked.
int Delete(const reg::Command& command) {
  HKEY root = RootKey(command.root);
  Key key(root, command.subKey, KEY_ALL_ACCESS);
  switch (command.value) {
    case reg::ValueChoice::None:
      if (!command.force && !Confirm("Permanently delete the registry key " + command.keyName + " (Yes/No)? "))
        return Cancelled();
      // Deletes the key and everything below it.
      Check(RegDeleteTreeA(root, command.subKey.c_str()));
      break;
    case reg::ValueChoice::Named:
    case reg::ValueChoice::Default:
      // A missing value is reported as not found instead of asking about it.
      if (!QueryValue(key.get(), ChosenValue(command))) throw Failure{static_cast<LONG>(ERROR_FILE_NOT_FOUND)};
      if (!command.force && !Confirm("Delete the registry value " + ShownName(command) + " (Yes/No)? "))
        return Cancelled();
      Check(RegDeleteValueA(key.get(), ChosenValue(command).c_str()));
      break;
    case reg::ValueChoice::All: {
      if (!command.force && !Confirm("Delete all values under the registry key " + command.keyName + " (Yes/No)? "))
        return Cancelled();
      std::vector<std::string> names;
      // Names are collected first. Deleting while enumerating by index would shift the indexes and
      // skip values.
      for (DWORD i = 0; auto value = ValueAt(key.get(), i); ++i) names.push_back(value->name);
      for (const auto& name : names) {
        LONG result = RegDeleteValueA(key.get(), name.c_str());
        if (result != static_cast<LONG>(ERROR_FILE_NOT_FOUND)) Check(result);  // gone meanwhile is fine
      }
      break;
    }
  }
  std::fputs(kSuccess, stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Drops the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = reg::ParseArguments(args);
  if (auto* error = std::get_if<reg::ParseError>(&parsed)) {
    std::fputs(error->message.c_str(), stderr);
    return 1;
  }
  if (auto* usage = std::get_if<reg::Usage>(&parsed)) {
    std::fputs(reg::UsageText(*usage).c_str(), stdout);
    return 0;
  }
  const auto& command = std::get<reg::Command>(parsed);
  try {
    switch (command.operation) {
      case reg::Operation::Query: return Query(command);
      case reg::Operation::Add: return Add(command);
      case reg::Operation::Delete: return Delete(command);
    }
  } catch (const Failure& failure) {
    // Flushes what was already printed on standard output, so it appears before the error on
    // standard error.
    std::fflush(stdout);
    std::fputs(ErrorMessage(failure.code).c_str(), stderr);
  }
  // Reached after a failure, or for an operation the switch does not handle.
  return 1;
}
