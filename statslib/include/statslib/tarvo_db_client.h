// The small database client of the statistics library, the database set-up
// and the statistics viewer: one connection, one query for reading and one
// command for statements with ":Name" parameters. It adds no SQL of its own.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include "delphi/platform_classes.h"
#include "platform/database/connection.h"
#include "platform/database/query.h"

namespace statslib {

class CTarvoDBClient : public delphi::TComponent {
  DELPHI_COMPONENT_CLASS(CTarvoDBClient, delphi::TComponent)

 public:
  using TParamValues = std::initializer_list<std::pair<const char*, ado::Variant>>;

  explicit CTarvoDBClient(delphi::TComponent* owner);

  ado::TADOConnection& Connection() { return connection_; }
  ado::TADOQuery& Query() { return query_; }
  ado::TADOQuery& Command() { return command_; }

  // Failures raise ado::EDatabaseError.
  void Connect(const std::string& connectionString);
  void Disconnect();
  // Values are bound to the statement's ":Name" parameters, never pasted.
  void OpenQuery(const std::string& sql, TParamValues params = {});
  void PrepareCommand(const std::string& sql);
  // A name the statement does not contain raises ado::EDatabaseError.
  void SetParam(const std::string& name, const ado::Variant& value);
  // 0, or -1 when the statement failed (the failure is swallowed).
  int Execute();

  // One transaction for statements that read and then write: it begins
  // IMMEDIATE, so a second writer waits until this one has committed.
  void StartTransaction() { connection_.BeginTrans(); }
  void CommitTransaction() { connection_.CommitTrans(); }
  void RollbackTransaction();

 private:
  ado::TADOConnection connection_;
  ado::TADOQuery query_;
  ado::TADOQuery command_;
};

}  // namespace statslib
