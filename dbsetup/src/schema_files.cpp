/*
 * Turns the line-based schema text into a Schema and writes it as a database. Parse reads the
 * lines into tables with their columns, indexes and initial rows. WriteSchemaDatabase stores these
 * as rows of the catalogue tables, and each table's rows go into a rumboInit_ table of its own.
 * WriteSchemaFiles parses first, then creates the empty template and the schema file, both with
 * the same password.
 */
#include "dbsetup/schema_files.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/database/connection.h"
#include "platform/database/connection_string.h"
#include "platform/database/database_file.h"
#include "platform/database/query.h"

namespace dbsetup {
namespace {

// Each field is kept as the text written to the catalogue; the defaults mean size 0, nulls
// allowed, no key and not unique.
struct Column {
  std::string name, type, size = "0", allowNull = "1", defaultValue, key = "0", unique = "0";
};
struct Index {
  std::string name, columns, unique = "0", primary = "0";
};
struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<Index> indexes;
  std::vector<std::vector<std::string>> rows;
};
// Version stays 1.0 unless the text has a version line.
struct Schema {
  std::string version = "1.0", signature;
  std::vector<Table> tables;
};

// Keeps empty parts: "a,,b" gives a, an empty part and b, and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

Schema Parse(const std::string& text) {
  Schema schema;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    throw std::runtime_error("line " + std::to_string(number) + ": " + what);
  };
  while (std::getline(lines, line)) {
    ++number;
    // Drops a trailing CR, so a text with CRLF line ends parses the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    std::string rest;
    // rest is the line after the first word, with leading blanks removed; a table name or a row
    // keeps its inner blanks.
    std::getline(words >> std::ws, rest);
    // version and signature may stand anywhere, even before the first table; a later line replaces
    // an earlier one.
    if (word == "version") {
      schema.version = rest;
    } else if (word == "signature") {
      schema.signature = rest;
    } else if (word == "table") {
      if (rest.empty()) fail("table without a name");
      schema.tables.push_back(Table{rest, {}, {}, {}});
    } else if (schema.tables.empty()) {
      fail("'" + word + "' before the first table");
    } else if (word == "column") {
      std::istringstream parts(rest);
      Column column;
      parts >> column.name >> column.type;
      if (column.name.empty() || column.type.empty()) fail("column without name or type");
      for (std::string part; parts >> part;) {
        // A word starting with a digit is the size, and a later one replaces it. A default= value
        // ends at the first blank, because the words are split on blanks.
        if (std::isdigit(static_cast<unsigned char>(part[0]))) column.size = part;
        else if (part == "notnull") column.allowNull = "0";
        else if (part == "key") column.key = "1";
        else if (part == "unique") column.unique = "1";
        else if (part.rfind("default=", 0) == 0) column.defaultValue = part.substr(8);
        else fail("unknown column word '" + part + "'");
      }
      schema.tables.back().columns.push_back(column);
    } else if (word == "index") {
      std::istringstream parts(rest);
      Index index;
      std::string columns;
      parts >> index.name >> columns;
      if (columns.empty()) fail("index without columns");
      // Joins the comma-separated names with a comma and a blank: id,name becomes "id, name".
      for (const std::string& column : Split(columns, ',')) index.columns += (index.columns.empty() ? "" : ", ") + column;
      for (std::string part; parts >> part;) {
        if (part == "unique") index.unique = "1";
        else if (part == "primary") index.primary = "1";
        else fail("unknown index word '" + part + "'");
      }
      schema.tables.back().indexes.push_back(index);
    } else if (word == "row") {
      // Values are split on | with no quoting, so a value cannot hold |. A row may have fewer
      // values than columns; the missing ones are written as NULL.
      std::vector<std::string> values = Split(rest, '|');
      if (values.size() > schema.tables.back().columns.size()) fail("more values than columns");
      schema.tables.back().rows.push_back(values);
    } else {
      fail("unknown word '" + word + "'");
    }
  }
  return schema;
}

// Binds the values by position to the query's parameters in order; values.at raises when the SQL
// has more parameters than values.
void Insert(ado::TADOConnection& connection, const std::string& sql, const std::vector<ado::Variant>& values) {
  ado::TADOQuery query;
  query.SetConnection(&connection);
  query.SetSQL(sql);
  for (int i = 0; i < query.Parameters().Count(); ++i) query.Parameters()[i].Value = values.at(i);
  query.ExecSQL();
}

void WriteSchemaDatabase(const Schema& schema, const std::string& file, const std::string& password) {
  ado::CreateDatabaseFile(file, password);
  ado::TADOConnection connection;
  connection.SetConnectionString(ado::JetConnectionString(file, password));
  connection.Open();
  // The catalogue tables and all their rows are written between BeginTrans and CommitTrans.
  connection.BeginTrans();
  connection.Execute(
      "CREATE TABLE TableSchema (TableID INTEGER NOT NULL PRIMARY KEY, TableName NVARCHAR(64) NOT NULL);"
      "CREATE TABLE ColumnSchema (TableID INTEGER NOT NULL, ColumnID INTEGER NOT NULL, ColumnName NVARCHAR(64),"
      " DataType NVARCHAR(32), Size INTEGER, AllowNull NVARCHAR(5), DefaultValue NVARCHAR(255),"
      " PrimaryKey NVARCHAR(5), \"Unique\" NVARCHAR(5), ForeignKeyName NVARCHAR(64), ForeignTableName NVARCHAR(64),"
      " ForeignColumnName NVARCHAR(64), PRIMARY KEY (TableID, ColumnID));"
      "CREATE TABLE IndexSchema (TableID INTEGER NOT NULL, IndexName NVARCHAR(64), ColumnNames NVARCHAR(255),"
      " \"Unique\" NVARCHAR(5), \"Primary\" NVARCHAR(5));"
      "CREATE TABLE Properties (SectionName NVARCHAR(50) NOT NULL, KeyName NVARCHAR(50) NOT NULL,"
      " KeyValue NVARCHAR(255), InsertDate DATETIME, UpdateDate DATETIME, PRIMARY KEY (SectionName, KeyName));");
  const std::string now = "datetime('now','localtime')";
  // Properties gets two General rows, Version and Signature, both stamped with the local time of
  // writing.
  for (const char* key : {"Version", "Signature"})
    Insert(connection,
           "INSERT INTO Properties VALUES ('General', :Key, :Value, " + now + ", " + now + ")",
           {key, std::string(key) == "Version" ? schema.version : schema.signature});
  // TableID and ColumnID count from 1 in text order: the third column of the second table gets 2
  // and 3.
  int tableId = 0;
  for (const Table& table : schema.tables) {
    Insert(connection, "INSERT INTO TableSchema VALUES (:TableID, :TableName)", {++tableId, table.name});
    int columnId = 0;
    // An empty default is stored as NULL rather than as empty text, and the size text is stored as
    // an integer.
    for (const Column& column : table.columns)
      Insert(connection,
             "INSERT INTO ColumnSchema (TableID, ColumnID, ColumnName, DataType, Size, AllowNull, DefaultValue,"
             " PrimaryKey, \"Unique\") VALUES (:TableID, :ColumnID, :ColumnName, :DataType, :Size, :AllowNull,"
             " :DefaultValue, :PrimaryKey, :IsUnique)",
             {tableId, ++columnId, column.name, column.type, std::stoi(column.size), column.allowNull,
              column.defaultValue.empty() ? ado::Variant::Null() : ado::Variant(column.defaultValue), column.key,
              column.unique});
    for (const Index& index : table.indexes)
      Insert(connection,
             "INSERT INTO IndexSchema VALUES (:TableID, :IndexName, :ColumnNames, :IsUnique, :IsPrimary)",
             {tableId, index.name, index.columns, index.unique, index.primary});
    // A table without row lines gets no rumboInit_ table.
    if (table.rows.empty()) continue;
    std::string columns, slots;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      columns += (i ? ", " : "") + ado::QuoteIdentifier(table.columns[i].name);
      // Parameters are named V0, V1 and so on by column position, matching the order of the values
      // bound below.
      slots += (i ? ", :V" : ":V") + std::to_string(i);
    }
    const std::string initTable = ado::QuoteIdentifier("rumboInit_" + table.name);
    connection.Execute("CREATE TABLE " + initTable + " (" + columns + ")");
    for (const std::vector<std::string>& row : table.rows) {
      std::vector<ado::Variant> values(row.begin(), row.end());
      // Pads a short row with NULLs up to the column count: two values for three columns bind NULL
      // to V2.
      values.resize(table.columns.size(), ado::Variant::Null());
      Insert(connection, "INSERT INTO " + initTable + " VALUES (" + slots + ")", values);
    }
  }
  connection.CommitTrans();
  // Back to a rollback journal: the file is read from the install folder.
  connection.Execute("PRAGMA journal_mode=DELETE");
  connection.Close();
}

}  // namespace

void WriteSchemaFiles(const std::string& schemaText, const std::string& templateFile, const std::string& schemaFile,
                      const std::string& password) {
  // Parsing comes first, so a malformed text raises before either file exists.
  Schema schema = Parse(schemaText);
  // The template is only created with the password; no table is written into it here.
  ado::CreateDatabaseFile(templateFile, password);
  WriteSchemaDatabase(schema, schemaFile, password);
}

}  // namespace dbsetup
