#include "platform/database/query.h"

#include "platform/database/connection.h"
#include "platform/database/errors.h"
#include "statement.h"

namespace ado {
namespace {

void BindAll(detail::Statement& statement, const std::vector<std::string>& names, TParameters& parameters) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    TParameter& parameter = parameters.ParamByName(names[i]);
    statement.Bind(static_cast<int>(i) + 1, parameter.Value, parameter.DataType);
  }
}

}  // namespace

TADOQuery::TADOQuery() = default;

TADOQuery::~TADOQuery() { Close(); }

void TADOQuery::SetCursorType(TCursorType type) {
  CheckInactive();
  cursorType_ = type;
}

void TADOQuery::SetConnection(TADOConnection* connection) {
  CheckInactive();
  connection_ = connection;
}

void TADOQuery::SetSQL(const std::string& sql) {
  Close();
  sql_ = sql;
  prepared_ = false;
  if (!paramCheck_) {
    parsedSql_ = sql;
    parsedNames_.clear();
    return;
  }
  parsedSql_ = ParseParameters(sql, parsedNames_);
  TParameters kept = parameters_;
  parameters_.Clear();
  for (const std::string& name : parsedNames_) {
    TParameter& parameter = parameters_.Add(name);
    if (TParameter* old = kept.FindParam(name)) {
      parameter.DataType = old->DataType;
      parameter.Value = old->Value;
    }
  }
}

int TADOQuery::ExecSQL() {
  if (!connection_) throw EDatabaseError("Missing Connection or ConnectionString");
  detail::Statement statement(connection_->Handle(), parsedSql_);
  BindAll(statement, parsedNames_, parameters_);
  while (statement.Step()) {
  }
  return statement.Changes();
}

void TADOQuery::DoOpen(TFieldDefs& defs, std::vector<Row>& rows) {
  if (!connection_) throw EDatabaseError("Missing Connection or ConnectionString");
  auto statement = std::make_unique<detail::Statement>(connection_->Handle(), parsedSql_);
  if (statement->ColumnCount() == 0) throw EDatabaseError("CommandText does not return a result set");
  BindAll(*statement, parsedNames_, parameters_);
  if (cursorType_ != TCursorType::ctOpenForwardOnly) {
    detail::ReadRows(*statement, defs, rows, 0);
    return;
  }
  SetUniDirectional(true);
  statement_ = std::move(statement);
  columns_ = detail::ColumnDefs(*statement_, 0);
  if (statement_->Step()) {
    rows.emplace_back();
    detail::ReadRow(*statement_, columns_, rows.back(), 0, true);
  }
  for (const TFieldDef& def : columns_) defs.Add(def);
}

bool TADOQuery::DoFetch(Row& row) {
  if (!statement_) return false;
  if (!statement_->Step()) {
    statement_.reset();
    return false;
  }
  detail::ReadRow(*statement_, columns_, row, 0, false);
  return true;
}

void TADOQuery::DoClose() {
  statement_.reset();
  columns_.clear();
}

}  // namespace ado
