// Schema names and texts from any bytes, written by both framework-6 SQL
// dialects: a table and index definitions either are refused with the data
// layer's error or give statements in which every name outside brackets is
// plain; every quoted text reads back as the text.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../framework6/data/tests/recording_engine.h"
#include "framework6/data/ado.h"

using namespace fw6;
using fw6_testing::CRecording;

namespace {

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(at, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Outside brackets only names, digits, blanks and the statements' own marks.
void CheckStatement(const std::string& sql) {
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (c == '[') {
      const std::size_t close = sql.find(']', i);
      if (close == std::string::npos) std::abort();
      i = close;
    } else if (!(std::isalnum(c) || c == '_' || c == '.' || c == ',' || c == '(' || c == ')' || c == ' ')) {
      std::abort();
    }
  }
}

// The text a quoted literal stands for: '...' parts and function(n) codes
// joined by the operator.
void CheckQuoted(const std::string& quoted, const std::string& text, const std::string& joiner) {
  std::string value;
  std::size_t i = 0;
  while (i < quoted.size()) {
    if (quoted[i] == '\'') {
      ++i;
      while (true) {
        if (i >= quoted.size()) std::abort();
        if (quoted[i] == '\'') {
          if (i + 1 < quoted.size() && quoted[i + 1] == '\'') {
            value += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += quoted[i++];
      }
    } else if (quoted.compare(i, 5, "char(") == 0) {
      const std::size_t close = quoted.find(')', i);
      if (close == std::string::npos) std::abort();
      value += char(std::atoi(quoted.substr(i + 5, close - i - 5).c_str()));
      i = close + 1;
    } else {
      std::abort();
    }
    if (i < quoted.size()) {
      const std::string join = " " + joiner + " ";
      if (quoted.compare(i, join.size(), join) != 0) std::abort();
      i += join.size();
    }
  }
  if (value != text) std::abort();
}

template <class Engine>
void Write(Engine& engine, const std::string& table, const ado::TIndexDefs& indexes, const ado::TFieldDefs& fields) {
  try {
    engine.CreateTable("db", table, indexes, fields);
  } catch (const CDBException&) {
  }
  for (const std::string& sql : engine.Statements) CheckStatement(sql);
}

}  // namespace

// Lines: the table name, then "F<name>,<type name>,<size>" fields,
// "I<name>,<fields>,<flags>" indexes and "Q<text>" texts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = Split(std::string(reinterpret_cast<const char*>(data), size), '\n');
  ado::TFieldDefs fields;
  ado::TIndexDefs indexes;
  TOwned<CRecording<CADOSQLServerEngine>> server(New<CRecording<CADOSQLServerEngine>>(nullptr));
  TOwned<CRecording<CADOAccessEngine>> access(New<CRecording<CADOAccessEngine>>(nullptr));
  for (std::size_t i = 1; i < lines.size() && i < 64; ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    const std::vector<std::string> parts = Split(line.substr(1), ',');
    if (line[0] == 'F' && parts.size() >= 3) {
      ado::TFieldDef def;
      def.Name = parts[0];
      def.DataType = FieldTypeFromName(parts[1]);
      def.Size = std::atoi(parts[2].c_str()) & 0xFFFF;
      def.Required = parts.size() > 3;
      fields.Add(def);
    } else if (line[0] == 'I' && parts.size() >= 3) {
      indexes.push_back({parts[0], parts[1], std::atoi(parts[2].c_str()) & 3});
    } else if (line[0] == 'Q') {
      const std::string text = line.substr(1);
      CheckQuoted(server->QuoteString(text), text, "+");
      CheckQuoted(access->QuoteString(text), text, "||");
    }
  }
  Write(*server, lines[0], indexes, fields);
  Write(*access, lines[0], indexes, fields);
  return 0;
}
