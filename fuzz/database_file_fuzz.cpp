// Database files from arbitrary bytes: opening refuses what is not ours (or
// not whole) with EDatabaseError, and whatever opens can be listed and read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/database/connection.h"
#include "platform/database/errors.h"
#include "platform/database/table.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz_scratch::Folder() + "/input.sdf";
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    ado::TADOConnection connection;
    // The seeds are made with this password.
    connection.SetConnectionString("Data Source=" + path + ";Jet OLEDB:Database Password=fuzz;");
    connection.Open();
    std::vector<std::string> names;
    connection.GetTableNames(names, true);
    for (const std::string& name : names) {
      ado::TADOTable table;
      table.SetConnection(&connection);
      table.SetTableName(name);
      try {
        table.Open();
        for (table.First(); !table.Eof(); table.Next())
          for (int i = 0; i < table.FieldCount(); ++i) table.Fields(i).AsString();
      } catch (const ado::EDatabaseError&) {
      }
    }
  } catch (const ado::EDatabaseError&) {
  }
  return 0;
}
