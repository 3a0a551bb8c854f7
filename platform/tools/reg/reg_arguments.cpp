/*
 * Turns the words after the program name into one of three results: a Command ready to run, a
 * request for usage text, or a finished error message. ParseArguments picks the operation from the
 * first word, case-insensitively, and returns usage as soon as any argument is "/?" or "-?". It
 * then checks the key with ParseKey and reads the options, each allowed at most once. For ADD it
 * then resolves /t and lets EncodeData turn /d into the bytes to store. UsageText builds the help
 * for reg or for one operation from shared text pieces, and the constant tables are the only
 * state.
 */
#include "reg_arguments.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/registry.h"

namespace reg {

namespace {

// The longest allowed name of a single key between backslashes; a longer part makes the key name
// invalid.
constexpr std::size_t kMaxKeyNameLength = 255;

// Compares ignoring ASCII case only: "hklm" equals "HKLM", but any byte outside A to Z must match
// exactly.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The empty string is reached only for a value outside the enum.
const char* OperationWord(Operation operation) {
  switch (operation) {
    case Operation::Query: return "QUERY";
    case Operation::Add: return "ADD";
    case Operation::Delete: return "DELETE";
  }
  return "";
}

// With an operation the hint points to that operation's help, as "REG ADD /?"; without one it
// points to "REG /?".
ParseError SyntaxError(std::optional<Operation> operation) {
  std::string usage = operation ? std::string("REG ") + OperationWord(*operation) + " /?" : "REG /?";
  return {"ERROR: Invalid syntax.\nType \"" + usage + "\" for usage.\n"};
}

ParseError KeyNameError(Operation operation) {
  return {std::string("ERROR: Invalid key name.\nType \"REG ") + OperationWord(operation) + " /?\" for usage.\n"};
}

struct RootName {
  std::string_view shortName, longName;
  Root root;
};
// A root may be written in its short or long form, in any case; ParseKey searches every entry.
constexpr std::array<RootName, 4> kRoots = {{
    {"HKLM", "HKEY_LOCAL_MACHINE", Root::LocalMachine},
    {"HKCU", "HKEY_CURRENT_USER", Root::CurrentUser},
    {"HKCR", "HKEY_CLASSES_ROOT", Root::ClassesRoot},
    {"HKU", "HKEY_USERS", Root::Users},
}};

// "ROOT[\sub\key[\]]" into root, sub-key and the name reg shows. Remote
// machines ("\\host\...") and other roots are refused.
bool ParseKey(std::string_view text, Command& command) {
  // Everything before the first backslash is the root, and with no backslash the whole text is. A
  // remote name such as "\\host\..." leaves the root text empty, which matches no entry.
  auto slash = text.find('\\');
  std::string_view rootText = text.substr(0, slash);
  std::string_view sub = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
  const RootName* root = nullptr;
  for (const auto& candidate : kRoots)
    if (SameText(rootText, candidate.shortName) || SameText(rootText, candidate.longName)) root = &candidate;
  if (root == nullptr) return false;
  // One trailing backslash is dropped, so "hklm\Software\" gives the sub-key "Software" and the
  // name "HKEY_LOCAL_MACHINE\Software".
  if (!sub.empty() && sub.back() == '\\') sub.remove_suffix(1);
  // Each part between backslashes must hold 1 to 255 characters, so "A\\B" and a leading backslash
  // are refused.
  for (std::string_view rest = sub; !rest.empty();) {
    auto next = rest.find('\\');
    std::string_view name = rest.substr(0, next);
    if (name.empty() || name.size() > kMaxKeyNameLength) return false;
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    // After the single trailing backslash is dropped, "A\\" is left as "A\", which still ends in
    // an empty part.
    if (next != std::string_view::npos && rest.empty()) return false;  // "A\\" inside
  }
  // The command is filled in only after every part has passed the checks, so a refused key leaves
  // it unchanged.
  command.root = root->root;
  command.subKey = std::string(sub);
  // The shown name always uses the long root name, however the root was typed.
  command.keyName = std::string(root->longName) + (sub.empty() ? "" : "\\" + std::string(sub));
  return true;
}

struct TypeName {
  std::string_view name;
  win::DWORD type;
};
constexpr std::array<TypeName, 5> kTypes = {{
    {"REG_SZ", win::REG_SZ},
    {"REG_EXPAND_SZ", win::REG_EXPAND_SZ},
    {"REG_MULTI_SZ", win::REG_MULTI_SZ},
    {"REG_DWORD", win::REG_DWORD},
    {"REG_BINARY", win::REG_BINARY},
}};

// Returns -1 for anything that is not a hex digit; callers test for a negative result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal or 0x hex, 0 to 0xFFFFFFFF; anything else (signs, spaces, overflow) is refused.
std::optional<win::DWORD> ParseDword(std::string_view text) {
  // The text "0x" alone does not count as hex, so the decimal loop refuses it at the 'x'. Testing
  // after each digit keeps the 64-bit value from overflowing: "0x1F" gives 31, and "4294967296" is
  // refused at its last digit.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<win::DWORD>(value);
}

// Appends the encoding of the /d text to command.data for command.type, and returns an error or
// nothing.
std::optional<ParseError> EncodeData(const std::optional<std::string>& data, const std::optional<std::string>& separator,
                                     Command& command) {
  std::string text = data.value_or("");
  auto& bytes = command.data;
  switch (command.type) {
    case win::REG_SZ:
    case win::REG_EXPAND_SZ:
      // The text with one NUL after it; with no /d the data is a single 0 byte.
      bytes.assign(text.begin(), text.end());
      bytes.push_back(0);
      return std::nullopt;
    case win::REG_DWORD: {
      // With no /d, REG_DWORD stores 0; with a /d that is present but empty, ParseDword refuses
      // it.
      auto value = data ? ParseDword(text) : std::optional<win::DWORD>(0);
      if (!value)
        return ParseError{"ERROR: Invalid data for REG_DWORD: \"" + text +
                          "\". Give a number from 0 to 4294967295, in decimal or as 0x followed by up to "
                          "8 hexadecimal digits.\n"};
      // Little-endian: 0x12345678 is stored as 78 56 34 12.
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<win::BYTE>(*value >> shift));
      return std::nullopt;
    }
    case win::REG_BINARY:
      // An empty text stores no bytes; "0aFF" stores 0x0A and 0xFF.
      if (text.size() % 2 != 0)
        return ParseError{"ERROR: Invalid data for REG_BINARY: give two hexadecimal digits for each byte.\n"};
      for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
          return ParseError{"ERROR: Invalid data for REG_BINARY: give two hexadecimal digits for each byte.\n"};
        bytes.push_back(static_cast<win::BYTE>(high * 16 + low));
      }
      return std::nullopt;
    case win::REG_MULTI_SZ: {
      // The strings, each with its terminator, then the list's terminator.
      std::string_view rest = text, cut = separator ? std::string_view(*separator) : std::string_view("\\0");
      while (!rest.empty()) {
        auto at = rest.find(cut);
        std::string_view item = rest.substr(0, at);
        // A leading separator, or two in a row, gives an empty item here.
        if (item.empty())
          return ParseError{"ERROR: Invalid data for REG_MULTI_SZ: the list holds an empty string.\n"};
        bytes.insert(bytes.end(), item.begin(), item.end());
        bytes.push_back(0);
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + cut.size());
        // A separator at the very end would leave an empty last item, so it is refused too.
        if (at != std::string_view::npos && rest.empty())
          return ParseError{"ERROR: Invalid data for REG_MULTI_SZ: the list holds an empty string.\n"};
      }
      bytes.push_back(0);
      return std::nullopt;
    }
  }
  // Reached only for a type outside the five cases above.
  return ParseError{"ERROR: Invalid data type.\n"};
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  if (args.empty()) return SyntaxError(std::nullopt);
  auto isHelp = [](const std::string& arg) { return arg == "/?" || arg == "-?"; };
  Command command;
  if (SameText(args[0], "QUERY")) {
    command.operation = Operation::Query;
  } else if (SameText(args[0], "ADD")) {
    command.operation = Operation::Add;
  } else if (SameText(args[0], "DELETE")) {
    command.operation = Operation::Delete;
  } else {
    // "/?" or "-?" as the only argument gives the general usage; "/? x" is a syntax error.
    if (args.size() == 1 && isHelp(args[0])) return Usage{};
    return SyntaxError(std::nullopt);
  }
  const Operation operation = command.operation;
  // Help takes precedence over every other check, even when "/?" appears as the value name or as
  // the data.
  for (const auto& arg : args)
    if (isHelp(arg)) return Usage{false, operation};
  if (args.size() < 2) return SyntaxError(operation);
  if (!ParseKey(args[1], command)) return KeyNameError(operation);

  std::optional<std::string> typeText, separator, data;
  bool seen[8] = {};  // each option at most once
  // The query /s and the add /s share one slot; a single command never has both operations.
  enum { kV, kVe, kVa, kS, kT, kD, kF };
  auto once = [&](int option) {
    if (seen[option]) return false;
    seen[option] = true;
    return true;
  };
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Every argument after the key must be an option, and a lone "/" or "-" is refused.
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return SyntaxError(operation);
    std::string_view option = std::string_view(arg).substr(1);
    bool hasNext = i + 1 < args.size();
    bool isAdd = operation == Operation::Add, isQuery = operation == Operation::Query;
    // An option that is not valid for the operation, such as /va with ADD, falls through to the
    // syntax error.
    if (SameText(option, "v")) {
      if (!hasNext || !once(kV)) return SyntaxError(operation);
      // The next argument is taken as the name even when it starts with '/'. An empty name later
      // becomes the default value.
      command.valueName = args[++i];
    } else if (SameText(option, "ve")) {
      if (!once(kVe)) return SyntaxError(operation);
    } else if (SameText(option, "va") && operation == Operation::Delete) {
      if (!once(kVa)) return SyntaxError(operation);
    } else if (SameText(option, "s") && isQuery) {
      if (!once(kS)) return SyntaxError(operation);
      command.recursive = true;
    } else if (SameText(option, "s") && isAdd) {
      // The separator must be exactly one character.
      if (!hasNext || !once(kS) || args[i + 1].size() != 1) return SyntaxError(operation);
      separator = args[++i];
    } else if (SameText(option, "t") && isAdd) {
      if (!hasNext || !once(kT)) return SyntaxError(operation);
      typeText = args[++i];
    } else if (SameText(option, "d") && isAdd) {
      if (!hasNext || !once(kD)) return SyntaxError(operation);
      data = args[++i];
    } else if (SameText(option, "f") && !isQuery) {
      if (!once(kF)) return SyntaxError(operation);
      command.force = true;
    } else {
      return SyntaxError(operation);
    }
  }
  // At most one of /v, /ve and /va may be given.
  if (seen[kV] + seen[kVe] + seen[kVa] > 1) return SyntaxError(operation);
  if (seen[kV]) command.value = command.valueName.empty() ? ValueChoice::Default : ValueChoice::Named;
  if (seen[kVe]) command.value = ValueChoice::Default;
  if (seen[kVa]) command.value = ValueChoice::All;
  // Deleting a root itself is never meant.
  if (operation == Operation::Delete && command.value == ValueChoice::None && command.subKey.empty())
    return KeyNameError(operation);

  if (operation == Operation::Add) {
    // Data or a type without /v is for the default value, as /ve.
    if (command.value == ValueChoice::None && (typeText || data)) command.value = ValueChoice::Default;
    if (typeText) {
      const TypeName* found = nullptr;
      // Type names are matched ignoring case, as "reg_dword".
      for (const auto& candidate : kTypes)
        if (SameText(*typeText, candidate.name)) found = &candidate;
      if (found == nullptr) return ParseError{"ERROR: Invalid data type \"" + *typeText + "\".\n"};
      command.type = found->type;
    }
    if (command.value != ValueChoice::None)
      if (auto error = EncodeData(data, separator, command)) return *error;
  }
  return command;
}

std::string UsageText(const Usage& usage) {
  static const std::string kConfirm =
      "\n  Without /f reg asks before it overwrites or deletes. It asks only when its\n"
      "  standard input is a terminal; otherwise it takes the answer No, says so,\n"
      "  and exits with 1 without changing anything.\n";
  static const std::string kRoots =
      "  KEY  ROOT[\\SubKey]; ROOT is HKLM, HKCU, HKCR or HKU (or HKEY_LOCAL_MACHINE,\n"
      "       HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS).\n";
  // A general request ignores the operation field.
  if (usage.general)
    return "REG Operation [Parameter List]\n\n"
           "  Operation  [ QUERY | ADD | DELETE ]\n\n"
           "Return Code: 0 - Successful, 1 - Failed\n\n"
           "For help on a specific operation type:\n\n"
           "  REG Operation /?\n";
  // The confirmation note is added to the help for ADD and DELETE, the two operations that take
  // /f.
  switch (usage.operation) {
    case Operation::Query:
      return "REG QUERY KEY [/v ValueName | /ve] [/s]\n\n" + kRoots +
             "  /v   Queries the value ValueName.\n"
             "  /ve  Queries the default value (empty value name).\n"
             "  /s   Queries all sub-keys and values recursively.\n";
    case Operation::Add:
      return "REG ADD KEY [/v ValueName | /ve] [/t Type] [/s Separator] [/d Data] [/f]\n\n" + kRoots +
             "  /v   The value name to add.\n"
             "  /ve  Adds the default value (empty value name).\n"
             "  /t   REG_SZ (the default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_BINARY.\n"
             "  /s   The one character that separates the strings of REG_MULTI_SZ data\n"
             "       (\"\\0\" when omitted).\n"
             "  /d   The data: text; for REG_DWORD a number from 0 to 4294967295, decimal\n"
             "       or 0x hex; for REG_BINARY hexadecimal digits, two per byte.\n"
             "  /f   Overwrites an existing value without asking.\n" +
             kConfirm;
    case Operation::Delete:
      return "REG DELETE KEY [/v ValueName | /ve | /va] [/f]\n\n" + kRoots +
             "  /v   The value to delete.\n"
             "  /ve  Deletes the default value (empty value name).\n"
             "  /va  Deletes all values under the key.\n"
             "  /f   Deletes without asking.\n"
             "  Without /v, /ve or /va the key is deleted with all its sub-keys.\n" +
             kConfirm;
  }
  // Reached only for an operation outside the enum.
  return {};
}

}  // namespace reg
