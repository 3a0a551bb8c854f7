// A framework session in a machine root of its own, and desktop databases
// made in it.
#pragma once
#include <string>

#include "../../rtl/tests/fw6_test_support.h"
#include "framework6/data/ado.h"
#include "platform/database/connection.h"
#include "platform/database/connection_string.h"
#include "platform/database/database_file.h"

namespace fw6_testing {

inline ado::TFieldDef Field(const std::string& name, ado::TFieldType type, int size = 0, bool required = false) {
  ado::TFieldDef def;
  def.Name = name;
  def.DataType = type;
  def.Size = size;
  def.Required = required;
  return def;
}

class DataTest : public FrameworkTest {
 protected:
  // A new empty database file with statements run on it (no parameters).
  std::string MakeDatabase(const std::string& name, const std::string& sql = {}) {
    const std::string path = root / name;
    ado::CreateDatabaseFile(path, "");
    if (!sql.empty()) {
      ado::TADOConnection connection;
      connection.SetConnectionString(ado::JetConnectionString(path, ""));
      connection.Open();
      connection.Execute(sql);
    }
    return path;
  }
  // An open desktop connection named `name` on the file.
  fw6::TOwned<fw6::CAbstractADOConnection> Open(const std::string& path, const std::string& name) {
    fw6::TOwned<fw6::CAbstractADOConnection> connection(
        fw6::OpenADOConnection(nullptr, fw6::dbtMSAccess, path, "", "", name));
    connection->Open();
    return connection;
  }
};

}  // namespace fw6_testing
