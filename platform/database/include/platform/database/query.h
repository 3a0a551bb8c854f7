// TADOQuery: a statement with named parameters on a connection. Open runs a
// statement that returns rows; ExecSQL one that changes them.
#pragma once
#include <string>

#include "platform/database/data_set.h"
#include "platform/database/parameters.h"

namespace ado {

class TADOConnection;

class TADOQuery : public TDataSet {
 public:
  TADOConnection* Connection() const { return connection_; }
  void SetConnection(TADOConnection* connection);

  const std::string& SQL() const { return sql_; }
  // Parses the parameters again (when ParamCheck is on), keeping the values of
  // names that stay.
  void SetSQL(const std::string& sql);
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool value) { paramCheck_ = value; }
  TParameters& Parameters() { return parameters_; }

  bool Prepared() const { return prepared_; }
  void SetPrepared(bool value) { prepared_ = value; }
  int CommandTimeout() const { return commandTimeout_; }
  void SetCommandTimeout(int seconds) { commandTimeout_ = seconds; }

  // The number of rows changed.
  int ExecSQL();

 protected:
  void DoOpen(TFieldDefs& defs, std::vector<Row>& rows) override;

 private:
  TADOConnection* connection_ = nullptr;
  std::string sql_;
  std::string parsedSql_;
  std::vector<std::string> parsedNames_;
  TParameters parameters_;
  bool paramCheck_ = true;
  bool prepared_ = false;
  int commandTimeout_ = 30;
};

}  // namespace ado
