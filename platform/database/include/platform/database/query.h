// TADOQuery: a statement with named parameters on a connection. Open runs a
// statement that returns rows; ExecSQL one that changes them. With a
// forward-only cursor the rows are read one at a time as the cursor moves
// on (a unidirectional data set), the statement running until the last row
// is passed or the query closes.
#pragma once
#include <memory>
#include <string>

#include "platform/database/data_set.h"
#include "platform/database/parameters.h"

namespace ado {

class TADOConnection;
namespace detail {
class Statement;
}

enum class TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };

class TADOQuery : public TDataSet {
 public:
  TADOQuery();
  ~TADOQuery() override;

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
  // Only while the query is closed.
  TCursorType CursorType() const { return cursorType_; }
  void SetCursorType(TCursorType type);

  // The number of rows changed.
  int ExecSQL();

 protected:
  void DoOpen(TFieldDefs& defs, std::vector<Row>& rows) override;
  bool DoFetch(Row& row) override;
  void DoClose() override;

 private:
  TADOConnection* connection_ = nullptr;
  std::string sql_;
  std::string parsedSql_;
  std::vector<std::string> parsedNames_;
  TParameters parameters_;
  bool paramCheck_ = true;
  bool prepared_ = false;
  int commandTimeout_ = 30;
  TCursorType cursorType_ = TCursorType::ctKeyset;
  // The running statement of a forward-only cursor, with its columns.
  std::unique_ptr<detail::Statement> statement_;
  std::vector<TFieldDef> columns_;
};

}  // namespace ado
