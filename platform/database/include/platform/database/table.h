// TADOTable: one table as a whole, with its index definitions; rows can be
// appended and edited.
#pragma once
#include <string>

#include "platform/database/data_set.h"

namespace ado {

class TADOConnection;

class TADOTable : public TDataSet {
 public:
  TADOConnection* Connection() const { return connection_; }
  void SetConnection(TADOConnection* connection);
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& name);
  // Read when the table opens.
  const TIndexDefs& IndexDefs() const { return indexDefs_; }

 protected:
  void DoOpen(TFieldDefs& defs, std::vector<Row>& rows) override;
  void DoPost(Row& row, const std::vector<bool>& assigned, bool isNew) override;

 private:
  TADOConnection* connection_ = nullptr;
  std::string tableName_;
  TIndexDefs indexDefs_;
};

}  // namespace ado
