// A long-lived program that holds a hive and the statistics database open,
// as the configuration program and the statistics viewer do, and answers one
// line on standard output for each command line on standard input:
//   flush          RegFlushKey of the key (as every desktop program does at start)
//   set NAME N     a REG_DWORD value under the key
//   get NAME       the REG_DWORD value, or "missing"
//   jobs           the jobs in the database, counted on the connection held open
//   book USER      a job booked through PelnorLib's export, as PelnorRun books it
//   hold           begins a write on the connection held open: every other
//                  writer of the database waits (is kept busy) until
//   let-go         ends it
// Usage: shared_state_holder HKCU|HKLM KEY [DATABASE PASSWORD LIBRARY]
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/database/connection.h"
#include "platform/database/connection_string.h"
#include "platform/database/query.h"
#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "statslib/pelnor_lib.h"

using namespace win;

namespace {

std::string Get(HKEY key, const std::string& name) {
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return "missing";
  return std::to_string(value);
}

std::string Result(LONG code) { return code == ERROR_SUCCESS ? "ok" : "error " + std::to_string(code); }

std::string Book(const std::string& library, const std::string& database, const std::string& password,
                 const std::string& user) {
  HMODULE module = LoadLibraryA(library.c_str());
  if (module == nullptr) return "error no library";
  auto save = reinterpret_cast<SaveUsageStatisticsProc>(GetProcAddress(module, "SaveUsageStatistics"));
  const int job = save ? save(database.c_str(), "", password.c_str(), user.c_str(), "Printer", "", 1, 25, 0) : 0;
  FreeLibrary(module);
  return std::to_string(job);
}

struct Held {
  HKEY key = nullptr;
  ado::TADOConnection database;
  std::string dataFile, password, library;
};

std::string Answer(Held& held, const std::string& line) {
  std::istringstream words(line);
  std::string command, name;
  words >> command >> name;
  if (command == "flush") return Result(RegFlushKey(held.key));
  if (command == "set") {
    DWORD value = 0;
    words >> value;
    return Result(RegSetValueExA(held.key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof value));
  }
  if (command == "get") return Get(held.key, name);
  if (command == "jobs" && held.database.Connected()) {
    ado::TADOQuery count;
    count.SetConnection(&held.database);
    count.SetSQL("select count(*) from UsageHistory");
    count.Open();
    return count.Fields(0).AsString();
  }
  if (command == "book" && !held.library.empty()) return Book(held.library, held.dataFile, held.password, name);
  if (command == "hold" && held.database.Connected()) return held.database.BeginTrans(), "ok";
  if (command == "let-go" && held.database.Connected()) return held.database.CommitTrans(), "ok";
  return "error unknown command";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 6) return 2;
  const HKEY root = std::string(argv[1]) == "HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  Held held;
  // A user who may only read the key (HKLM) holds it for reading.
  if (RegCreateKeyExA(root, argv[2], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &held.key, nullptr) != ERROR_SUCCESS &&
      RegOpenKeyExA(root, argv[2], 0, KEY_READ, &held.key) != ERROR_SUCCESS)
    return 1;
  if (argc == 6) {
    held.dataFile = argv[3];
    held.password = argv[4];
    held.library = argv[5];
    held.database.SetConnectionString(ado::JetConnectionString(held.dataFile, held.password));
    held.database.Open();
  }
  for (std::string line; std::getline(std::cin, line);) {
    std::string answer;
    try {
      answer = Answer(held, line);
    } catch (const std::exception& e) {
      answer = std::string("error ") + e.what();
    }
    std::printf("%s\n", answer.c_str());
    std::fflush(stdout);
  }
  RegCloseKey(held.key);
  return 0;
}
