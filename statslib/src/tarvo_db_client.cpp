#include "statslib/tarvo_db_client.h"

#include "platform/database/errors.h"

namespace statslib {

CTarvoDBClient::CTarvoDBClient(delphi::TComponent* owner) : TComponent(owner) {
  connection_.SetLoginPrompt(false);
  query_.SetConnection(&connection_);
  command_.SetConnection(&connection_);
}

void CTarvoDBClient::Connect(const std::string& connectionString) {
  query_.Close();
  connection_.Close();
  connection_.SetConnectionString(connectionString);
  connection_.Open();
}

void CTarvoDBClient::Disconnect() {
  query_.Close();
  connection_.Close();
}

void CTarvoDBClient::OpenQuery(const std::string& sql, TParamValues params) {
  query_.Close();
  query_.SetSQL(sql);
  for (const auto& [name, value] : params) query_.Parameters().ParamByName(name).Value = value;
  query_.Open();
}

void CTarvoDBClient::PrepareCommand(const std::string& sql) {
  command_.SetSQL(sql);
  command_.SetPrepared(true);
}

void CTarvoDBClient::SetParam(const std::string& name, const ado::Variant& value) {
  command_.Parameters().ParamByName(name).Value = value;
}

int CTarvoDBClient::Execute() {
  try {
    command_.SetPrepared(false);
    command_.ExecSQL();
    return 0;
  } catch (...) {
    return -1;
  }
}

void CTarvoDBClient::RollbackTransaction() {
  if (connection_.Connected() && connection_.InTransaction()) connection_.RollbackTrans();
}

}  // namespace statslib
