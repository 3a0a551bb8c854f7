// CDatabaseBuilder (unit KuDbBuilder): brings a target database to a schema:
// missing tables with their indexes, foreign keys and initial rows, added and
// changed columns, the schema's version and signature. The whole run is one
// transaction on the target: a failure leaves it as it was. An abort stops
// between tables and keeps those done so far, without foreign keys or
// properties.
#pragma once
#include "framework7/data/db_schema.h"
#include "framework7/data/jet_engine.h"
#include "framework7/rtl/execution.h"

namespace fw7 {

class CDatabaseBuilder : public CExecutableComponent {
  FW7_CLASS(CDatabaseBuilder, CExecutableComponent)

 public:
  explicit CDatabaseBuilder(TComponent* owner) : CExecutableComponent(owner) {}
  CDatabaseSchema* Schema = nullptr;
  CDbGateway* SourceGateway = nullptr;
  CDbGateway* TargetGateway = nullptr;

 protected:
  void DoExecute() override;

 private:
  void Build(CDbConnection* source, CDbConnection& target, CDataDefinitionSqlBase& sql);
  void CreateTable(CDbConnection& target, CDataDefinitionSqlBase& sql, CDbTableSchema& table);
  void CopyInitialRows(CDbConnection& source, CDbConnection& target, CDbTableSchema& table);
  void AlterTable(CDbConnection& target, CDataDefinitionSqlBase& sql, CDbTableSchema& table);
  void WriteSchemaProperties();
};

}  // namespace fw7
