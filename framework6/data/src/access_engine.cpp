/*
 * Writes the SQL texts of the Access file engine: bracketed names, literals that splice double
 * quotes and backticks in as char() codes, case-insensitive text columns, and schema changes each
 * run through RunSql. Blank parameters are replaced before the base engine sets them, and a new
 * database file gets its folder made first.
 */
#include "framework6/data/access_engine.h"

#include <filesystem>

#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/system.h"
#include "platform/database/database_file.h"

namespace fw6 {

// Builds a literal in which single quotes are doubled and each double quote or backtick is cut out
// as function(code), joined to the text around it; for a"b with char and || this gives 'a' ||
// char(34) || 'b'.
std::string QuoteStringWithCodes(const std::string& text, const std::string& function, const std::string& joiner) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '"' || c == '`')
      quoted += "' " + joiner + " " + function + "(" + std::to_string(int(c)) + ") " + joiner + " '";
    else if (c == '\'')
      quoted += "''";
    else
      quoted += c;
  }
  quoted += "'";
  // A code at the start or the end stands without an empty text beside it.
  const std::string emptyStart = "'' " + joiner + " ", emptyEnd = " " + joiner + " ''";
  // The size test keeps front() off an empty text, whose literal '' is shorter than the prefix; a
  // text of one double quote gives '' || char(34) || '', which loses both ends and becomes
  // char(34).
  if (quoted.size() > emptyStart.size() && quoted.compare(0, emptyStart.size(), emptyStart) == 0 &&
      (text.front() == '"' || text.front() == '`'))
    quoted.erase(0, emptyStart.size());
  if (quoted.size() > emptyEnd.size() &&
      quoted.compare(quoted.size() - emptyEnd.size(), emptyEnd.size(), emptyEnd) == 0 &&
      (text.back() == '"' || text.back() == '`'))
    quoted.erase(quoted.size() - emptyEnd.size());
  return quoted;
}

std::string CAccessEngine::QuoteName(const std::string& name) {
  // A "]" would end the bracketed name early, so such names fail instead of being escaped.
  if (name.find(']') != std::string::npos) throw CDBException(delphi::Format("Invalid name '%s'", name));
  return "[" + name + "]";
}

std::string CAccessEngine::QuoteString(const std::string& text) { return QuoteStringWithCodes(text, "char", "||"); }

// Dates are local-time text, compared as text.
std::string CAccessEngine::DateLiteral(const std::string& text) { return CFileBasedDBEngine::QuoteString(text); }

std::string CAccessEngine::FieldTypeSql(TFieldType type, int size) {
  switch (type) {
    case TFieldType::ftString: return "TEXT(" + std::to_string(size) + ")";
    case TFieldType::ftSmallint: return "SHORT";
    case TFieldType::ftInteger: return "LONG";
    case TFieldType::ftBoolean: return "BIT";
    case TFieldType::ftFloat: return "DOUBLE";
    case TFieldType::ftCurrency: return "CURRENCY";
    case TFieldType::ftDate: case TFieldType::ftTime: case TFieldType::ftDateTime: return "DATETIME";
    // The auto-increment type carries its own primary key clause, which is why AddColumn refuses
    // it.
    case TFieldType::ftAutoInc: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case TFieldType::ftMemo: return "LONGTEXT";
    default: throw CDBException("Unsupported data type");
  }
}

std::string CAccessEngine::ColumnSql(TFieldType type, int size) {
  const std::string sql = FieldTypeSql(type, size);
  return type == TFieldType::ftString || type == TFieldType::ftMemo ? sql + " COLLATE NOCASE" : sql;
}

void CAccessEngine::AddColumn(const std::string& connectionName, const std::string& table, int size,
                              TFieldType type, const std::string& column) {
  if (type == TFieldType::ftAutoInc)
    throw CDBException(delphi::Format("The auto-increment field '%s' must be the table's primary key", column));
  RunSql(connectionName, delphi::Format("alter table %s add column %s %s", QuoteName(table), QuoteName(column),
                                     ColumnSql(type, size)));
}

void CAccessEngine::DropColumn(const std::string& connectionName, const std::string& table,
                               const std::string& column) {
  RunSql(connectionName, delphi::Format("alter table %s drop column %s", QuoteName(table), QuoteName(column)));
}

// The table is ignored: the statement names only the index, and the index name is quoted, where
// the base form takes a plain name with "on TABLE".
void CAccessEngine::DropIndex(const std::string& connectionName, const std::string&, const std::string& index) {
  RunSql(connectionName, "drop index " + QuoteName(index));
}

void CAccessEngine::SetParamValue(CParameters& parameters, const std::string& name, const Variant& value) {
  // A clear value is sent as a single space rather than as null.
  CFileBasedDBEngine::SetParamValue(parameters, name, value.IsClear() ? Variant(std::string(" ")) : value);
}

void CAccessEngine::SetParamInteger(CParameters& parameters, const std::string& name, const std::string& text) {
  // Blank text becomes 0 where the base engine would set null; other text is passed on untrimmed,
  // for the base to trim.
  CFileBasedDBEngine::SetParamInteger(parameters, name, delphi::Trim(text).empty() ? std::string("0") : text);
}

void CAccessEngine::CreateDatabase(CDatabaseDescriptor& descriptor) {
  const std::string fileName = DatabaseFileName(descriptor);
  try {
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    // A path with no folder part makes no directories; any failure, of folder or file, is rethrown
    // as CDBException with the file name, a carriage return and the first message.
    if (!folder.empty()) CSystem::FileService()->ForceDirectories(folder);
    // As the desktop database engine makes one: no password.
    ado::CreateDatabaseFile(fileName, "");
  } catch (const Exception& e) {
    throw CDBException(delphi::Format("Could not create database '%s'", fileName) + "\r" + e.Message());
  }
}

}  // namespace fw6
