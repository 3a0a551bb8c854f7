/*
 * Builds or updates a target database so that it matches the table, column and index descriptions
 * in Schema. DoExecute gets connections from both gateways, where the source is optional, and runs
 * Build inside one transaction on the target. Build first creates each missing table with its
 * indexes and fills it from the source's initial-rows table, or alters each table that already
 * exists. It then adds foreign keys for the new tables, and last writes the signature and version
 * properties. The gateways count connection uses, so each AcquireConnection here is paired with a
 * ReleaseConnection on both the success and the failure path.
 */
#include "framework7/data/db_builder.h"

#include "framework7/rtl/diagnostics.h"

namespace fw7 {
namespace {

// Runs a statement; a failure carries the statement in front of its message.
void Run(CDbConnection& connection, const std::string& sql) {
  // An empty string from a dialect method means there is nothing to run, so no command is created.
  if (sql.empty()) return;
  try {
    connection.ExecuteSql(sql);
  } catch (const std::exception& e) {
    // The original exception's type is lost: the caller gets a CDbException whose text is the
    // statement, a carriage return, then the original message.
    throw CDbException(sql + "\r" + e.what());
  }
}

}  // namespace

void CDatabaseBuilder::DoExecute() {
  // With no SourceGateway the source stays null, and Build then copies no initial rows; it is
  // acquired before the try block, so a failure here has nothing to release.
  CDbConnection* source = SourceGateway ? SourceGateway->AcquireConnection(true) : nullptr;
  CDbConnection* target = nullptr;
  try {
    target = TargetGateway->AcquireConnection(true);
    auto* sql = dynamic_cast<CDataDefinitionSqlBase*>(TargetGateway->Sql);
    CTrace::Assert(sql != nullptr, "The target's dialect defines no data");
    // One transaction: a failure leaves the target as it was; an abort keeps
    // the tables done so far.
    target->BeginTransaction();
    try {
      Build(source, *target, *sql);
      target->CommitTransaction();
    } catch (...) {
      target->RollbackTransaction();
      throw;
    }
  } catch (...) {
    // The target may still be null if its own acquisition was what threw.
    if (target) TargetGateway->ReleaseConnection(target);
    if (source) SourceGateway->ReleaseConnection(source);
    throw;
  }
  // Each release matches one acquire, so the gateway's use count drops back and the connection is
  // freed once nothing else holds it.
  TargetGateway->ReleaseConnection(target);
  if (source) SourceGateway->ReleaseConnection(source);
}

void CDatabaseBuilder::Build(CDbConnection* source, CDbConnection& target, CDataDefinitionSqlBase& sql) {
  std::vector<std::string> sourceTables, targetTables;
  if (source) source->GetTableNames(sourceTables, true);
  target.GetTableNames(targetTables, false);
  NotifyMessage("Processing database...");

  CDbTableSchemaCollection& tables = Schema->Tables();
  std::vector<CDbTableSchema*> created;
  for (int i = 0; i < tables.Count(); ++i) {
    if (IsAborted()) return;
    NotifyProgress(i + 1, tables.Count());
    CDbTableSchema& table = tables[i];
    // IndexOfText compares without case, so a table named "Orders" in the schema matches "ORDERS"
    // in the database.
    if (IndexOfText(table.TableName, targetTables) < 0) {
      created.push_back(&table);
      CreateTable(target, sql, table);
      // Rows are copied only into newly created tables, and only when the source has a table under
      // InitialRowsTableName.
      if (source && IndexOfText(table.InitialRowsTableName(), sourceTables) >= 0) CopyInitialRows(*source, target, table);
    } else {
      AlterTable(target, sql, table);
    }
  }
  // Foreign keys are added only after every new table exists, so a key may refer to a table that
  // comes later in schema order; altered tables get theirs through AlterTableSql.
  for (std::size_t k = 0; k < created.size(); ++k) {
    if (IsAborted()) return;
    NotifyProgress(static_cast<int>(k) + 1, static_cast<int>(created.size()));
    std::vector<std::string> statements;
    sql.CreateForeignKeysSql(*created[k], statements);
    for (const std::string& statement : statements) Run(target, statement);
  }
  // Table names are read again because the properties table may have been created by the first
  // loop.
  std::vector<std::string> nowTables;
  target.GetTableNames(nowTables, false);
  if (Schema->Properties() && IndexOfText(Schema->EffectivePropertiesTableName(), nowTables) >= 0)
    WriteSchemaProperties();
}

void CDatabaseBuilder::CreateTable(CDbConnection& target, CDataDefinitionSqlBase& sql, CDbTableSchema& table) {
  Run(target, sql.CreateTableSql(table));
  std::vector<std::string> statements;
  sql.CreateIndexesSql(table, statements);
  for (const std::string& statement : statements) Run(target, statement);
}

void CDatabaseBuilder::CopyInitialRows(CDbConnection& source, CDbConnection& target, CDbTableSchema& table) {
  TOwned<CDbCommand> from(source.CreateCommand()), to(target.CreateCommand());
  from->SetCommandType(CDbCommand::ctTable);
  from->SetCommandText(table.InitialRowsTableName());
  to->SetCommandType(CDbCommand::ctTable);
  to->SetCommandText(table.TableName);
  ado::TDataSet* rows = from->ExecuteDataSet();
  ado::TDataSet* targetRows = to->ExecuteDataSet();
  for (rows->First(); !rows->Eof(); rows->Next()) {
    targetRows->Append();
    for (int i = 0; i < rows->FieldCount(); ++i)
      if (ado::TField* field = targetRows->FindField(rows->Fields(i).FieldName()))
        field->SetValue(rows->Fields(i).Value());
    targetRows->Post();
  }
}

void CDatabaseBuilder::AlterTable(CDbConnection& target, CDataDefinitionSqlBase& sql, CDbTableSchema& table) {
  CDbColumnSchemaCollection current;
  // The column query takes the dialect-quoted name while the index query takes the plain name.
  target.GetColumnSchemas(sql.QuoteName(table.TableName), current);
  CDbIndexSchemaCollection indexes;
  target.GetIndexSchemas(table.TableName, indexes);
  std::vector<std::string> statements;
  sql.AlterTableSql(table, current, indexes, statements);
  for (const std::string& statement : statements) Run(target, statement);
}

void CDatabaseBuilder::WriteSchemaProperties() {
  TOwned<CDbProperties> properties(New<CDbProperties>(TargetGateway, Schema->EffectivePropertiesTableName()));
  // The section name is itself a schema property, falling back to "General".
  const std::string section = Schema->Property("TargetDb.Properties.SectionName", "General");
  properties->WriteString(section, "Signature", Schema->Property("Signature"));
  properties->WriteString(section, "Version", Schema->Property("Version", "1.0"));
}

}  // namespace fw7
