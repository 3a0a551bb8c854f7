// A database file of our own in a temporary folder, and a connection to it.
#pragma once
#include <string>

#include "testing/machine_root_fixture.h"
#include "platform/database/connection.h"
#include "platform/database/connection_string.h"
#include "platform/database/database_file.h"

namespace database_test {

inline std::string ConnectionStringFor(const std::string& path, const std::string& password) {
  return ado::JetConnectionString(path, password);
}

class DatabaseTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    path = root / "test.sdf";
    ado::CreateDatabaseFile(path, password);
    connection.SetConnectionString(ConnectionStringFor(path, password));
    connection.Open();
  }

  std::string password = "pa;ss 'w\"ord";
  std::string path;
  ado::TADOConnection connection;
};

}  // namespace database_test
