/*
 * Describes columns, indexes and tables and loads them from field definitions or from metadata
 * tables. CDatabaseSchema::Load opens the table list, all column rows and all index rows once,
 * then filters the column and index results by TableID for each table. Property reads schema
 * settings from the "System" section, then "General", through a CDbProperties object that Load
 * creates or rebinds, so Property depends on Load having run.
 */
#include "framework7/data/db_schema.h"

#include "delphi/text_utils.h"

namespace fw7 {
namespace {

using delphi::SameText;

// An optional column's text, or "" when the result has no such column.
std::string Optional(ado::TDataSet& rows, const char* name) {
  return rows.FindField(name) ? CDbConvert::FieldText(rows, name) : std::string();
}

TDbColumnForeignKeyAction ActionFromText(const std::string& text) {
  return SameText(text, "Cascade") ? TDbColumnForeignKeyAction::cfkCascade : TDbColumnForeignKeyAction::cfkNone;
}

ado::TDataSet* Open(CDbCommand& command, const std::string& sql) {
  command.SetCommandText(sql);
  return command.ExecuteDataSet();
}

}  // namespace

void CDbColumnSchema::AssignFieldDef(const ado::TFieldDef& def) {
  *this = CDbColumnSchema();
  ColumnName = def.Name;
  DataType = CDbConvert::DataTypeFromFieldType(def.DataType);
  NativeDataTypeName = def.DeclaredType;
  Size = def.Size;
  AllowNull = !def.Required;
}

bool ColumnNeedsAlter(const CDbColumnSchema& wanted, const CDbColumnSchema& existing) {
  // A type change always alters, but size matters only for sized types and only upward: wanted
  // String 50 against existing String 80 needs nothing, while existing String 30 alters.
  return existing.DataType != wanted.DataType || (DataTypeHasSize(wanted.DataType) && existing.Size < wanted.Size);
}

void CDbIndexSchema::AssignIndexDef(const ado::TIndexDef& def) {
  IndexName = def.Name;
  ColumnNames = def.Fields;
  Primary = (def.Options & ado::ixPrimary) != 0;
  Unique = (def.Options & ado::ixUnique) != 0;
}

CDbColumnSchema* CDbColumnSchemaCollection::Find(const std::string& name) {
  for (auto& column : items_)
    if (SameText(column->ColumnName, name)) return column.get();
  return nullptr;
}

void CDbColumnSchemaCollection::LoadRows(ado::TDataSet& rows) {
  // ColumnName, DataType, Size, AllowNull and DefaultValue must exist in the result; every other
  // column is optional and reads as "".
  Clear();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    CDbColumnSchema& column = Add();
    column.ColumnName = CDbConvert::FieldText(rows, "ColumnName");
    column.DataType = CDbConvert::DataTypeFromText(CDbConvert::FieldText(rows, "DataType"));
    column.Size = static_cast<int>(rows.FieldByName("Size").AsInteger());
    column.AllowNull = CDbConvert::TextToBoolean(CDbConvert::FieldText(rows, "AllowNull"));
    const ado::TField& defaultValue = rows.FieldByName("DefaultValue");
    // Surrounding quotes are removed, so "'abc'" becomes abc; a null default leaves the field
    // unset.
    if (!defaultValue.IsNull()) column.DefaultValue = Unquote(defaultValue.AsString(), '\'', '\'');
    column.ObjectFieldName = Optional(rows, "ObjectFieldName");
    column.PrimaryKey = CDbConvert::TextToBoolean(Optional(rows, "PrimaryKey"));
    column.Unique = CDbConvert::TextToBoolean(Optional(rows, "Unique"));
    column.ForeignKeyName = Optional(rows, "ForeignKeyName");
    // ForeignTableName is read only when a key name is present, and then that column must exist.
    if (!column.ForeignKeyName.empty()) column.ForeignTableName = CDbConvert::FieldText(rows, "ForeignTableName");
    column.ForeignColumnName = Optional(rows, "ForeignColumnName");
    column.OnUpdateAction = ActionFromText(Optional(rows, "OnUpdateAction"));
    column.OnDeleteAction = ActionFromText(Optional(rows, "OnDeleteAction"));
  }
}

void CDbColumnSchemaCollection::Load(CDbConnection& connection, const std::string& columnTable, int tableId) {
  TOwned<CDbCommand> command(connection.CreateCommand());
  LoadRows(*Open(*command, "select * from " + columnTable + " where TableID=" + std::to_string(tableId) +
                               " order by ColumnID"));
}

CDbIndexSchema* CDbIndexSchemaCollection::Find(const std::string& name) {
  for (auto& index : items_)
    if (SameText(index->IndexName, name)) return index.get();
  return nullptr;
}

void CDbIndexSchemaCollection::LoadRows(ado::TDataSet& rows) {
  Clear();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    CDbIndexSchema& index = Add();
    index.IndexName = CDbConvert::FieldText(rows, "IndexName");
    index.ColumnNames = CDbConvert::FieldText(rows, "ColumnNames");
    index.Unique = CDbConvert::TextToBoolean(CDbConvert::FieldText(rows, "Unique"));
    index.Primary = CDbConvert::TextToBoolean(Optional(rows, "Primary"));
  }
}

void CDbIndexSchemaCollection::Load(CDbConnection& connection, const std::string& indexTable, int tableId) {
  TOwned<CDbCommand> command(connection.CreateCommand());
  LoadRows(*Open(*command, "select * from " + indexTable + " where TableID=" + std::to_string(tableId)));
}

std::string CDbTableSchema::InitialRowsTableName() const {
  // An explicit InitTableName wins; otherwise the fixed prefix is put in front of TableName.
  return InitTableName.empty() ? "rumboInit_" + TableName : InitTableName;
}

CDbTableSchema* CDbTableSchemaCollection::Find(const std::string& name) {
  for (auto& table : items_)
    if (SameText(table->TableName, name)) return table.get();
  return nullptr;
}

void CDatabaseSchema::BeforeDestruction() {
  properties_.reset();
  CComponent::BeforeDestruction();
}

std::string CDatabaseSchema::EffectivePropertiesTableName() const {
  if (!PropertiesTableName.empty()) return PropertiesTableName;
  // An explicit name wins, then the properties object's table, then "Properties".
  return properties_ ? properties_->TableName() : "Properties";
}

void CDatabaseSchema::Load(CDbGateway* gateway) {
  // An existing properties object is kept but rebound to the new gateway, which also marks its
  // cache for reload.
  if (properties_)
    properties_->SetGateway(gateway);
  else
    properties_.reset(New<CDbProperties>(gateway, "Properties"));
  CDbConnection* connection = gateway->AcquireConnection(true);
  try {
    CSqlBase& sql = *gateway->Sql;
    TOwned<CDbCommand> list(connection->CreateCommand()), columns(connection->CreateCommand()),
        indexes(connection->CreateCommand());
    // Three result sets are opened once and filtered for each table instead of being queried per
    // table; columns are ordered by ColumnID, so every filtered subset keeps that order.
    ado::TDataSet* tableRows = Open(*list, "select * from " + sql.QuoteName(TableListName));
    ado::TDataSet* columnRows =
        Open(*columns, "select * from " + sql.QuoteName(tables_.ColumnTableName) + " order by ColumnID");
    ado::TDataSet* indexRows = Open(*indexes, "select * from " + sql.QuoteName(tables_.IndexTableName));
    // Tables are cleared only after all three queries have opened, so a failed query keeps the
    // previous schema.
    tables_.Clear();
    for (tableRows->First(); !tableRows->Eof(); tableRows->Next()) {
      CDbTableSchema& table = tables_.Add();
      table.TableID = static_cast<int>(tableRows->FieldByName("TableID").AsInteger());
      table.TableName = CDbConvert::FieldText(*tableRows, "TableName");
      const std::string filter = "TableID=" + std::to_string(table.TableID);
      columnRows->SetFilter(filter);
      columnRows->SetFiltered(true);
      table.Columns.LoadRows(*columnRows);
      indexRows->SetFilter(filter);
      indexRows->SetFiltered(true);
      table.Indexes.LoadRows(*indexRows);
    }
  } catch (...) {
    // The connection is released on both paths so the gateway's use count stays balanced.
    gateway->ReleaseConnection(connection);
    throw;
  }
  gateway->ReleaseConnection(connection);
}

std::string CDatabaseSchema::Property(const std::string& key, const std::string& defaultValue) {
  std::string value;
  properties_->ReadString("System", key, value);
  // An empty value counts as missing, so an empty "System" entry falls back to "General" and then
  // to the default.
  if (value.empty()) properties_->ReadString("General", key, value);
  return value.empty() ? defaultValue : value;
}

}  // namespace fw7
