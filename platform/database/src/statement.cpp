#include "statement.h"

#include <cerrno>

#include "platform/database/errors.h"
#include "platform/errors.h"
#include "platform/last_error_reason.h"
#include "platform/sqlite_open.h"

namespace ado::detail {

namespace {

// The Windows code for SQLite's error, so that a caller that keeps only a
// result code (as the statistics library does) can still say why.
win::DWORD WindowsCodeOf(int result) {
  // A row whose key is there already.
  if (result == SQLITE_CONSTRAINT_PRIMARYKEY || result == SQLITE_CONSTRAINT_UNIQUE) return win::ERROR_ALREADY_EXISTS;
  switch (result & 0xFF) {
    case SQLITE_FULL: return win::ERROR_DISK_FULL;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return win::ERROR_FILE_CORRUPT;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return win::ERROR_LOCK_VIOLATION;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return win::ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN: return win::ERROR_FILE_NOT_FOUND;
    case SQLITE_IOERR: return win::ERROR_WRITE_FAULT;
    case SQLITE_NOMEM: return win::ERROR_NOT_ENOUGH_MEMORY;
    default: return win::ERROR_INVALID_DATA;
  }
}

}  // namespace

void Fail(sqlite3* db) {
  // A write the disk had no room for is a full disk, however SQLite names it.
  const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
  if ((code & 0xFF) == SQLITE_CANTOPEN) {
    // A side file of a database in a shared folder that was refused says
    // which it was and why.
    if (std::string refused = platform::RefusedSideFile(); !refused.empty()) {
      platform::SetLastErrorWithReason(win::ERROR_ACCESS_DENIED, refused);
      throw EDatabaseError(refused);
    }
  }
  if ((code & 0xFF) == SQLITE_IOERR && sqlite3_system_errno(db) == ENOSPC)
    win::SetLastError(win::ERROR_DISK_FULL);
  else
    win::SetLastError(db ? WindowsCodeOf(code) : win::ERROR_NOT_ENOUGH_MEMORY);
  throw EDatabaseError(db ? sqlite3_errmsg(db) : "Out of memory");
}

void Check(sqlite3* db, int result) {
  if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) Fail(db);
}

void ExecuteAll(sqlite3* db, const std::string& sql) { Check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr)); }

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
  const char* tail = nullptr;
  Check(db, sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail));
  if (!stmt_) throw EDatabaseError("Command text does not contain a statement.");
  for (; tail && *tail; ++tail) {
    if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';') {
      sqlite3_finalize(stmt_);
      throw EDatabaseError("Characters found after end of SQL statement.");
    }
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Bind(int index, const Variant& value, TFieldType type) {
  int result = SQLITE_OK;
  if (value.IsClear()) {
    result = sqlite3_bind_null(stmt_, index);
  } else if (IsTextFieldType(type) || (type == TFieldType::ftUnknown && value.VarType() == TVarType::Text)) {
    std::string text = value.AsString();
    result = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  } else if (value.VarType() == TVarType::Bytes) {
    const auto& bytes = value.AsBytes();
    result = sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  } else if (IsIntegerFieldType(type) || (type == TFieldType::ftUnknown && value.VarType() == TVarType::Integer)) {
    result = sqlite3_bind_int64(stmt_, index, value.AsInteger());
  } else if (value.VarType() == TVarType::Text && type != TFieldType::ftUnknown && !IsFloatFieldType(type)) {
    std::string text = value.AsString();
    result = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  } else {
    result = sqlite3_bind_double(stmt_, index, value.AsFloat());
  }
  Check(db_, result);
}

bool Statement::Step() {
  int result = sqlite3_step(stmt_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  Fail(db_);
}

Variant Statement::Column(int index, TFieldType type) const {
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_NULL: return Variant::Null();
    case SQLITE_INTEGER:
      if (IsTextFieldType(type)) break;
      return Variant(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT:
      if (IsTextFieldType(type)) break;
      return Variant(sqlite3_column_double(stmt_, index));
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
      int size = sqlite3_column_bytes(stmt_, index);
      return Variant(std::vector<std::uint8_t>(data, data + size));
    }
    default: break;
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  return Variant(std::string(text ? text : "", sqlite3_column_bytes(stmt_, index)));
}

TFieldDef Statement::ColumnDef(int index) const {
  TFieldDef def;
  def.Name = sqlite3_column_name(stmt_, index);
  const char* declared = sqlite3_column_decltype(stmt_, index);
  def.DeclaredType = declared ? declared : "";
  TDeclaredType type = FieldTypeFromDeclaredType(def.DeclaredType);
  def.DataType = type.DataType;
  def.Size = type.Size;
  const char* table = sqlite3_column_table_name(stmt_, index);
  const char* origin = sqlite3_column_origin_name(stmt_, index);
  const char* database = sqlite3_column_database_name(stmt_, index);
  if (table && origin) {
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    if (sqlite3_table_column_metadata(db_, database, table, origin, nullptr, nullptr, &notNull, &primaryKey,
                                      &autoIncrement) == SQLITE_OK) {
      def.PrimaryKey = primaryKey != 0;
      if (autoIncrement) def.DataType = TFieldType::ftAutoInc;
      def.Required = notNull != 0 && !autoIncrement;
    }
  }
  return def;
}

std::vector<TFieldDef> ColumnDefs(const Statement& statement, int firstColumn) {
  std::vector<TFieldDef> defs;
  for (int i = firstColumn; i < statement.ColumnCount(); ++i) defs.push_back(statement.ColumnDef(i));
  return defs;
}

TFieldType FieldTypeOfValue(const Variant& value) {
  switch (value.VarType()) {
    case TVarType::Integer: return TFieldType::ftLargeint;
    case TVarType::Float: return TFieldType::ftFloat;
    case TVarType::Text: return TFieldType::ftWideMemo;
    case TVarType::Bytes: return TFieldType::ftBlob;
    default: return TFieldType::ftUnknown;
  }
}

}  // namespace ado::detail
