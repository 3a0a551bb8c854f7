// Reading the usage-statistics database of an installed test machine.
#pragma once
#include <string>

#include "platform/database/connection.h"
#include "platform/database/connection_string.h"
#include "platform/database/query.h"
#include "platform/system.h"

namespace setup_tests {

// The shared data folder of the installed product, ending in "/".
inline std::string CommonDocumentsFolder() {
  char path[win::MAX_PATH] = "";
  win::SHGetFolderPathA(nullptr, win::CSIDL_COMMON_DOCUMENTS, nullptr, win::SHGFP_TYPE_CURRENT, path);
  return std::string(path) + "/Ulmer/Sparlo/";
}

// The rows of a query, "|" between fields, one line each.
inline std::string Rows(const std::string& dataFile, const std::string& sql) {
  ado::TADOConnection connection;
  connection.SetConnectionString(ado::JetConnectionString(dataFile, "4rTq8Wn"));
  connection.SetMode(ado::TConnectMode::cmRead);
  connection.Open();
  ado::TADOQuery query;
  query.SetConnection(&connection);
  query.SetSQL(sql);
  query.Open();
  std::string text;
  for (; !query.Eof(); query.Next()) {
    for (int i = 0; i < query.FieldCount(); ++i) text += (i ? "|" : "") + query.Fields(i).AsString();
    text += "\n";
  }
  return text;
}

}  // namespace setup_tests
