// The ADO forms of the engines and their connections (unit KuAdo): data sets
// on platform/database, the process-wide broker that lets data sets find
// their connection by name, and OpenADOConnection.
#pragma once
#include <memory>
#include <string>

#include "framework6/data/access_engine.h"
#include "framework6/data/sql_server_engine.h"
#include "platform/database/connection.h"

namespace fw6 {

// ADO connections by name. One instance per process, registered with the
// object manager as "CADOConnectionBroker.Default".
class CADOConnectionBroker : public CObject {
  DELPHI_CLASS(CADOConnectionBroker, CObject)

 public:
  static CADOConnectionBroker* Instance();
  // False when the name is taken.
  bool Register(const std::string& name, ado::TADOConnection* connection);
  void Unregister(ado::TADOConnection* connection);
  // Null when none has that name (without regard to case).
  ado::TADOConnection* Find(const std::string& name) const;
  // CDBException when none has that name.
  ado::TADOConnection& Get(const std::string& name) const;

 private:
  std::vector<std::pair<std::string, ado::TADOConnection*>> connections_;
};

class CAbstractADOConnection;

// The data-set slots both ADO engines share.
class CAdo {
 public:
  static std::unique_ptr<ado::TDataSet> CreateQuery(ado::TADOConnection& connection);
  static std::unique_ptr<ado::TDataSet> OpenTable(ado::TADOConnection& connection, const std::string& table);
  static void ExecuteSql(ado::TDataSet& dataSet, const std::string& text, int mode, CParameters* parameters,
                         const CDBOpenDataSetContext* context);
  static void SetParameters(ado::TDataSet& dataSet, CParameters& parameters);
  static void Prepare(ado::TDataSet& dataSet, bool prepared);
  static void GetTableNames(ado::TADOConnection& connection, bool systemTables, TStrings& list);
};

// The connection an ADO engine's statements run on: its own connection's
// when it is named so (checked against the broker), else the broker's.
ado::TADOConnection& AdoConnectionFor(TComponent* engineOwner, const std::string& connectionName);

#define FW6_ADO_DATA_SET_SLOTS                                                                                 \
  std::unique_ptr<ado::TDataSet> CreateDataSet(const std::string& connectionName) override {                  \
    return CAdo::CreateQuery(AdoConnectionFor(Owner(), connectionName));                                       \
  }                                                                                                            \
  void ExecuteSql(ado::TDataSet& dataSet, const std::string& text, int mode, CParameters* parameters,          \
                  const CDBOpenDataSetContext* context) override {                                             \
    CAdo::ExecuteSql(dataSet, text, mode, parameters, context);                                               \
  }                                                                                                            \
  void Prepare(ado::TDataSet& dataSet, const std::string&) override { CAdo::Prepare(dataSet, true); }         \
  void Unprepare(ado::TDataSet& dataSet) override { CAdo::Prepare(dataSet, false); }                          \
  void SetParameters(ado::TDataSet& dataSet, CParameters& parameters) override {                              \
    CAdo::SetParameters(dataSet, parameters);                                                                  \
  }                                                                                                            \
  std::unique_ptr<ado::TDataSet> OpenTable(const std::string& connectionName, const std::string& table,        \
                                           const CDBOpenDataSetContext* = nullptr) override {                 \
    return CAdo::OpenTable(AdoConnectionFor(Owner(), connectionName), table);                                  \
  }                                                                                                            \
  void GetTableNames(const std::string& connectionName, bool systemTables, TStrings& list) override {         \
    CAdo::GetTableNames(AdoConnectionFor(Owner(), connectionName), systemTables, list);                        \
  }                                                                                                            \
  void BeginWork(const std::string& connectionName) override {                                                \
    AdoConnectionFor(Owner(), connectionName).BeginTrans();                                                    \
  }                                                                                                            \
  void CommitWork(const std::string& connectionName) override {                                               \
    AdoConnectionFor(Owner(), connectionName).CommitTrans();                                                   \
  }                                                                                                            \
  void RollbackWork(const std::string& connectionName) override {                                             \
    AdoConnectionFor(Owner(), connectionName).RollbackTrans();                                                 \
  }

class CADOAccessEngine : public CAccessEngine {
  DELPHI_COMPONENT_CLASS(CADOAccessEngine, CAccessEngine)

 public:
  using CAccessEngine::CAccessEngine;
  std::string NowLiteral() override { return "datetime('now','localtime')"; }
  void CreateTable(const std::string& connectionName, const std::string& table, const ado::TIndexDefs& indexDefs,
                   const ado::TFieldDefs& fieldDefs) override;
  FW6_ADO_DATA_SET_SLOTS
  // Both values quoted where they need it.
  static std::string BuildConnectionString(const std::string& path, const std::string& password);
};

class CADOSQLServerEngine : public CSQLServerEngine {
  DELPHI_COMPONENT_CLASS(CADOSQLServerEngine, CSQLServerEngine)

 public:
  using CSQLServerEngine::CSQLServerEngine;
  std::string NowLiteral() override { return "getdate()"; }
  FW6_ADO_DATA_SET_SLOTS
  // Values holding ";", a quote or outer blanks are quoted.
  static std::string BuildConnectionString(const std::string& server, const std::string& database,
                                           const std::string& password, const std::string& user);
};

#undef FW6_ADO_DATA_SET_SLOTS

class CAbstractADOConnection : public CAbstractDBConnection {
  DELPHI_CLASS(CAbstractADOConnection, CAbstractDBConnection)

 public:
  using CAbstractDBConnection::CAbstractDBConnection;
  void BeforeDestruction() override;

  // Made (or the external one taken) and registered on first use.
  ado::TADOConnection& AdoConnection();
  // Not owned; only forgotten on release.
  void SetExternalConnection(ado::TADOConnection* connection);
  void SetConnectionString(const std::string& text) { AdoConnection().SetConnectionString(text); }
  // The broker's connection of this name: this one's, or another's with the
  // same connection string; CDBException for another database.
  ado::TADOConnection& SharedConnection();

  bool GetConnected() override { return SharedConnection().Connected(); }
  bool GetLoginPrompt() override { return AdoConnection().LoginPrompt(); }
  void SetLoginPrompt(bool value) override { AdoConnection().SetLoginPrompt(value); }
  void Open() override;
  void Close() override;
  bool InTransaction() override { return depth_ > 0; }
  void BeginTransaction() override;
  void CommitTransaction() override;
  void RollbackTransaction() override;

 protected:
  virtual TDatabaseType ConnectionType() const = 0;

 private:
  void Release();
  std::unique_ptr<ado::TADOConnection> own_;
  ado::TADOConnection* connection_ = nullptr;
  bool registered_ = false;
  int depth_ = 0;
};

class CADOAccessConnection : public CAbstractADOConnection {
  DELPHI_COMPONENT_CLASS(CADOAccessConnection, CAbstractADOConnection)

 public:
  using CAbstractADOConnection::CAbstractADOConnection;

 protected:
  CAbstractDBEngine* CreateEngine() override { return New<CADOAccessEngine>(this); }
  TDatabaseType ConnectionType() const override { return dbtMSAccess; }
};

class CADOSQLServerConnection : public CAbstractADOConnection {
  DELPHI_COMPONENT_CLASS(CADOSQLServerConnection, CAbstractADOConnection)

 public:
  using CAbstractADOConnection::CAbstractADOConnection;

 protected:
  CAbstractDBEngine* CreateEngine() override { return New<CADOSQLServerEngine>(this); }
  TDatabaseType ConnectionType() const override { return dbtMSSQLServer; }
};

// A desktop database (server = the file path) or SQL Server connection,
// not yet open; CDBException "Database type not supported" for others.
CAbstractADOConnection* OpenADOConnection(TComponent* owner, TDatabaseType type, const std::string& server,
                                          const std::string& password, const std::string& user,
                                          const std::string& database);

}  // namespace fw6
