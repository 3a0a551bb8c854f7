// The SQL Server engine (unit KuSQLServer): T-SQL texts. No SQL Server
// provider exists on this platform, so they are written but never run here.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework6/data/db.h"

namespace fw6 {

class CSQLServerEngine : public CSQLBasedDBEngine {
  DELPHI_CLASS(CSQLServerEngine, CSQLBasedDBEngine)

 public:
  using CSQLBasedDBEngine::CSQLBasedDBEngine;

  TDatabaseType DatabaseType() override { return dbtMSSQLServer; }
  // "owner.[table]" keeps the part up to the first "." (which must be a
  // plain name); a name holding "]" is refused.
  std::string QuoteName(const std::string& name) override;
  std::string QuoteString(const std::string& text) override;
  std::string FieldTypeSql(TFieldType type, int size) override;
  void CreateTable(const std::string& connectionName, const std::string& table, const ado::TIndexDefs& indexDefs,
                   const ado::TFieldDefs& fieldDefs) override;
  void AddColumn(const std::string& connectionName, const std::string& table, int size, TFieldType type,
                 const std::string& column) override;
  void DropColumn(const std::string& connectionName, const std::string& table, const std::string& column) override;
  void AlterColumn(const std::string& connectionName, const std::string& table, int size, TFieldType type,
                   const std::string& newName, const std::string& oldName) override;
  void GetFieldDefs(const std::string& connectionName, const std::string& table, CObjectList& list) override;
  void CreateDatabase(CDatabaseDescriptor& descriptor) override;

 protected:
  // Called after a column was added or dropped; nothing in the ADO form.
  virtual void TableChanged(const std::string& /*connectionName*/, const std::string& /*table*/) {}
};

// The create statements of a table ("create table ..." and one "create
// index ..." per index after the first), with the primary-key clause and
// "not null" rule of the engine.
struct TCreateTableForm {
  std::function<std::string(TFieldType, int)> ColumnType;
  bool NotNullForAutoInc;
  std::string PrimaryKeyClause;  // " primary key (" or ", constraint PK_Constraint primary key ("
  // The auto-increment column is the key itself (SQLite): it must be the
  // only field of the primary clause, which it then replaces.
  bool AutoIncIsKey = false;
};
std::vector<std::string> CreateTableStatements(CAbstractDBEngine& engine, const std::string& table,
                                               const ado::TIndexDefs& indexDefs, const ado::TFieldDefs& fieldDefs,
                                               const TCreateTableForm& form);

}  // namespace fw6
