// The schema model (unit KuDb): tables, columns and indexes of a database's
// target structure, read from a schema database.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework7/data/db_core.h"
#include "framework7/data/db_properties.h"

namespace fw7 {

struct CDbColumnSchema {
  std::string ColumnName, ObjectFieldName;
  TDbColumnDataType DataType = TDbColumnDataType::Unknown;
  std::string NativeDataTypeName;
  int Size = 0;
  bool AllowNull = true;
  ado::Variant DefaultValue;
  bool PrimaryKey = false, Unique = false;
  std::string ForeignKeyName, ForeignTableName, ForeignColumnName;
  TDbColumnForeignKeyAction OnUpdateAction = TDbColumnForeignKeyAction::cfkNone;
  TDbColumnForeignKeyAction OnDeleteAction = TDbColumnForeignKeyAction::cfkNone;

  // Resets the column and takes name, type, size, AllowNull = not required
  // and the declared type as NativeDataTypeName.
  void AssignFieldDef(const ado::TFieldDef& def);
};

// Whether an existing column must change to become `wanted`: another data
// type, or a smaller size of a type that carries one.
bool ColumnNeedsAlter(const CDbColumnSchema& wanted, const CDbColumnSchema& existing);

struct CDbIndexSchema {
  std::string IndexName;
  // The column list as stored, used verbatim in statements.
  std::string ColumnNames;
  bool Primary = false, Unique = false;
  void AssignIndexDef(const ado::TIndexDef& def);
};

template <typename Item>
class CSchemaCollection {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  Item& operator[](int index) { return *items_.at(index); }
  Item& Add() { return *items_.emplace_back(std::make_unique<Item>()); }
  void Clear() { items_.clear(); }

 protected:
  std::vector<std::unique_ptr<Item>> items_;
};

class CDbColumnSchemaCollection : public CSchemaCollection<CDbColumnSchema> {
 public:
  // Found by name without regard to case.
  CDbColumnSchema* Find(const std::string& name);
  // "select * from %s where TableID=%d order by ColumnID" on the column table.
  void Load(CDbConnection& connection, const std::string& columnTable, int tableId);
  void LoadRows(ado::TDataSet& rows);
};

class CDbIndexSchemaCollection : public CSchemaCollection<CDbIndexSchema> {
 public:
  // Found by name without regard to case.
  CDbIndexSchema* Find(const std::string& name);
  void Load(CDbConnection& connection, const std::string& indexTable, int tableId);
  void LoadRows(ado::TDataSet& rows);
};

struct CDbTableSchema {
  int TableID = 0;
  std::string TableName, InitTableName;
  CDbColumnSchemaCollection Columns;
  CDbIndexSchemaCollection Indexes;
  // InitTableName, or "rumboInit_" and the table name.
  std::string InitialRowsTableName() const;
};

class CDbTableSchemaCollection : public CSchemaCollection<CDbTableSchema> {
 public:
  std::string ColumnTableName = "ColumnSchema";
  std::string IndexTableName = "IndexSchema";
  CDbTableSchema* Find(const std::string& name);
};

class CDatabaseSchema : public CComponent {
  FW7_CLASS(CDatabaseSchema, CComponent)

 public:
  explicit CDatabaseSchema(TComponent* owner) : CComponent(owner) {}
  void BeforeDestruction() override;

  std::string TableListName = "TableSchema";
  CDbTableSchemaCollection& Tables() { return tables_; }
  CDbProperties* Properties() { return properties_.get(); }
  // When empty, the table of Properties.
  std::string PropertiesTableName;
  std::string EffectivePropertiesTableName() const;

  void Load(CDbGateway* gateway);
  // "Version" (default "1.0"), "Signature", "TargetDb.Properties.SectionName"
  // (default "General"): section "System" first, then "General".
  std::string Property(const std::string& key, const std::string& defaultValue = {});

 private:
  CDbTableSchemaCollection tables_;
  TOwned<CDbProperties> properties_;
};

}  // namespace fw7
