// The desktop-database engine (unit KuAccess). Its dialect is written as
// SQLite SQL of the same meaning: COUNTER is the table's INTEGER PRIMARY KEY
// AUTOINCREMENT, chr(n) is char(n) joined with "||", dates are quoted
// local-time text, and text columns compare without regard to case (so do
// unique indexes on them).
#pragma once
#include <string>

#include "framework6/data/db.h"

namespace fw6 {

// "'" round the text with "'" doubled; each character in `codes` stands
// outside the quotes as function(code), joined by the operator.
std::string QuoteStringWithCodes(const std::string& text, const std::string& function, const std::string& joiner);

class CAccessEngine : public CFileBasedDBEngine {
  DELPHI_CLASS(CAccessEngine, CFileBasedDBEngine)

 public:
  using CFileBasedDBEngine::CFileBasedDBEngine;

  TDatabaseType DatabaseType() override { return dbtMSAccess; }
  // Always in brackets; a name holding "]" is refused.
  std::string QuoteName(const std::string& name) override;
  std::string QuoteString(const std::string& text) override;
  std::string DateLiteral(const std::string& text) override;
  std::string FieldTypeSql(TFieldType type, int size) override;
  void AddColumn(const std::string& connectionName, const std::string& table, int size, TFieldType type,
                 const std::string& column) override;
  void DropColumn(const std::string& connectionName, const std::string& table, const std::string& column) override;
  // SQLite's form: "drop index NAME".
  void DropIndex(const std::string& connectionName, const std::string& table, const std::string& index) override;
  // A nil value goes as a text of one blank.
  void SetParamValue(CParameters& parameters, const std::string& name, const Variant& value) override;
  // An empty text goes as 0.
  void SetParamInteger(CParameters& parameters, const std::string& name, const std::string& text) override;
  // An empty database of ours at the descriptor's path (its folder made
  // first); an existing file is refused and left as it is.
  void CreateDatabase(CDatabaseDescriptor& descriptor) override;

 protected:
  // The field type with the text columns' case rule.
  std::string ColumnSql(TFieldType type, int size);
};

}  // namespace fw6
