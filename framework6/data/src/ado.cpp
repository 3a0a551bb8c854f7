/*
 * Connects the data layer to the platform's ADO objects. A process-wide broker maps database
 * names, compared without case, to ADO connections; each connection registers its own under its
 * descriptor's database name or reuses the one already there, and engines find theirs through the
 * broker. CAdo runs queries with named parameters and adds the SQL or the parameter name to
 * errors, and OpenADOConnection builds Access and SQL Server connections.
 */
#include "framework6/data/ado.h"

#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/object_manager.h"
#include "framework6/rtl/system.h"
#include "platform/database/connection_string.h"
#include "platform/database/errors.h"
#include "platform/database/query.h"
#include "platform/database/table.h"

namespace fw6 {
namespace {

constexpr const char* kAdoUnit = "KuAdo.pas";
constexpr const char* kBrokerKey = "CADOConnectionBroker.Default";

bool ContainsText(const std::string& text, const char* word) {
  return delphi::LowerCase(text).find(word) != std::string::npos;
}

ado::TADOQuery& AsQuery(ado::TDataSet& dataSet) {
  auto* query = dynamic_cast<ado::TADOQuery*>(&dataSet);
  if (!query) delphi::AssertionFailed("A statement needs a query", kAdoUnit);
  return *query;
}

}  // namespace

// CADOConnectionBroker

CADOConnectionBroker* CADOConnectionBroker::Instance() {
  CObjectManager* manager = CSystem::ObjectManager();
  // The broker is an object-manager singleton under a fixed key, so every call shares the same
  // name table.
  if (auto* broker = dynamic_cast<CADOConnectionBroker*>(manager->FindSingleton(kBrokerKey))) return broker;
  auto* broker = New<CADOConnectionBroker>();
  if (manager->RegisterSingleton(kBrokerKey, broker) < 0) {
    // The manager is closing: one broker of our own for the rest of the run.
    static CADOConnectionBroker* late = broker;
    // late takes the first broker made while closing; each later one is freed and the first is
    // returned.
    if (late != broker) Free(broker);
    return late;
  }
  return broker;
}

bool CADOConnectionBroker::Register(const std::string& name, ado::TADOConnection* connection) {
  // Names match without case, so registering "DB" after "db" returns false and leaves the first
  // entry in place.
  if (Find(name)) return false;
  connections_.emplace_back(name, connection);
  return true;
}

void CADOConnectionBroker::Unregister(ado::TADOConnection* connection) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it)
    if (it->second == connection) {
      connections_.erase(it);
      return;
    }
}

ado::TADOConnection* CADOConnectionBroker::Find(const std::string& name) const {
  for (const auto& [key, connection] : connections_)
    if (delphi::SameText(key, name)) return connection;
  return nullptr;
}

ado::TADOConnection& CADOConnectionBroker::Get(const std::string& name) const {
  ado::TADOConnection* connection = Find(name);
  if (!connection) throw CDBException(delphi::Format("Connection '%s' not found", name));
  return *connection;
}

ado::TADOConnection& AdoConnectionFor(TComponent* engineOwner, const std::string& connectionName) {
  // An engine owned by an ADO connection with the same database name uses that connection's shared
  // one directly; any other name goes to the broker, which throws when the name is not registered.
  auto* own = dynamic_cast<CAbstractADOConnection*>(engineOwner);
  if (own && delphi::SameText(own->Descriptor()->DatabaseName, connectionName)) return own->SharedConnection();
  return CADOConnectionBroker::Instance()->Get(connectionName);
}

// CAdo

std::unique_ptr<ado::TDataSet> CAdo::CreateQuery(ado::TADOConnection& connection) {
  auto query = std::make_unique<ado::TADOQuery>();
  query->SetConnection(&connection);
  return query;
}

std::unique_ptr<ado::TDataSet> CAdo::OpenTable(ado::TADOConnection& connection, const std::string& table) {
  auto data = std::make_unique<ado::TADOTable>();
  data->SetConnection(&connection);
  data->SetTableName(table);
  data->Open();
  return data;
}

void CAdo::SetParameters(ado::TDataSet& dataSet, CParameters& parameters) {
  ado::TADOQuery& query = AsQuery(dataSet);
  // The counts must match; then each parameter is found by name, so the order of the two lists may
  // differ.
  if (query.Parameters().Count() != parameters.Count())
    delphi::AssertionFailed("The parameters do not match the statement", kAdoUnit);
  for (int i = 0; i < parameters.Count(); ++i) {
    const std::string& name = parameters.Name(i);
    try {
      ado::TParameter* target = query.Parameters().FindParam(name);
      if (!target) delphi::AssertionFailed(delphi::Format("Parameter '%s' not found", name), kAdoUnit);
      const auto type = TFieldType(parameters.Kind(i));
      if (type != TFieldType::ftUnknown) target->DataType = type;
      const Variant& value = parameters.Value(i);
      // A value that cannot be the parameter's type fails here, by name.
      if (!value.IsClear() && ado::IsIntegerFieldType(target->DataType)) (void)value.AsInteger();
      if (!value.IsClear() && ado::IsFloatFieldType(target->DataType)) (void)value.AsFloat();
      target->Value = value;
    } catch (const Exception& e) {
      // A failure on one parameter is rethrown as a database error that names it, and the
      // parameters after it are not set.
      throw ado::EDatabaseError(e.Message() + "\r\nParameter: " + name);
    }
  }
}

void CAdo::Prepare(ado::TDataSet& dataSet, bool prepared) {
  if (auto* query = dynamic_cast<ado::TADOQuery*>(&dataSet)) query->SetPrepared(prepared);
}

void CAdo::ExecuteSql(ado::TDataSet& dataSet, const std::string& text, int mode, CParameters* parameters,
                      const CDBOpenDataSetContext* context) {
  ado::TADOQuery& query = AsQuery(dataSet);
  try {
    // The query is closed first so that a new text or new parameters replace an open result; an
    // empty text keeps the SQL set before, as after a prepare.
    query.Close();
    if (!text.empty()) query.SetSQL(text);
    if (parameters) SetParameters(query, *parameters);
    if (context && context->CommandTimeout > 0) query.SetCommandTimeout(context->CommandTimeout);
    // Mode 1 looks only at the start after leading blanks, without case: "  Select ..." opens,
    // while "with t as (select ...)" goes to ExecSQL. An open moves to the first row.
    if (mode == 2 || (mode == 1 && delphi::StartsText("select", delphi::TrimLeft(query.SQL())))) {
      query.Open();
      query.First();
    } else {
      query.ExecSQL();
    }
  } catch (const Exception& e) {
    const ado::TADOConnection* connection = query.Connection();
    // On a connection opened for reading or marked read-only, a failing text that holds "update"
    // or "insert" anywhere, in any case, gets the read-only message; every other failure carries
    // the SQL.
    const bool readOnly = connection && (connection->Mode() == ado::TConnectMode::cmRead ||
                                         connection->Mode() == ado::TConnectMode::cmShareDenyWrite ||
                                         connection->ReadOnly());
    if (readOnly && (ContainsText(query.SQL(), "update") || ContainsText(query.SQL(), "insert")))
      throw ado::EDatabaseError("Cannot write to a read-only database.\r\n" + e.Message());
    throw ado::EDatabaseError(e.Message() + "\r\nSQL: " + query.SQL());
  }
}

void CAdo::GetTableNames(ado::TADOConnection& connection, bool systemTables, TStrings& list) {
  std::vector<std::string> names;
  connection.GetTableNames(names, systemTables);
  list.Clear();
  for (const std::string& name : names) list.Add(name);
}

// CADOAccessEngine

void CADOAccessEngine::CreateTable(const std::string& connectionName, const std::string& table,
                                   const ado::TIndexDefs& indexDefs, const ado::TFieldDefs& fieldDefs) {
  // Column types keep the case-insensitive collation, and auto-increment columns get no "not
  // null". The key uses a named constraint unless the auto-increment column is itself the key.
  // Each statement runs separately, the table before its indexes.
  TCreateTableForm form{[this](TFieldType type, int size) { return ColumnSql(type, size); }, false,
                        ", constraint PK_Constraint primary key (", true};
  for (const std::string& sql : CreateTableStatements(*this, table, indexDefs, fieldDefs, form))
    RunSql(connectionName, sql);
}

std::string CADOAccessEngine::BuildConnectionString(const std::string& path, const std::string& password) {
  return ado::JetConnectionString(path, password);
}

// CADOSQLServerEngine

std::string CADOSQLServerEngine::BuildConnectionString(const std::string& server, const std::string& database,
                                                       const std::string& password, const std::string& user) {
  // Without a user, Integrated Security=SSPI stands in place of a login, right after Initial
  // Catalog; with a user, User ID and Password end the string, and an empty password is written as
  // two double quotes.
  const std::string login =
      user.empty() ? std::string()
                   : delphi::Format("User ID=%s;Password=%s;", ado::QuoteConnectionValue(user),
                                    password.empty() ? std::string("\"\"") : ado::QuoteConnectionValue(password));
  return delphi::Format("Provider=SQLOLEDB.1;Data Source=%s;Initial Catalog=%s;%sPersist Security Info=True;"
                        "Auto Translate=False;%s",
                        ado::QuoteConnectionValue(server), ado::QuoteConnectionValue(database),
                        user.empty() ? std::string("Integrated Security=SSPI;") : std::string(), login);
}

// CAbstractADOConnection

ado::TADOConnection& CAbstractADOConnection::AdoConnection() {
  // A connection is made only when there is neither an external nor an own one, and registration
  // under the descriptor's database name is retried on each call until the broker accepts it.
  if (!connection_) {
    own_ = std::make_unique<ado::TADOConnection>();
    connection_ = own_.get();
  }
  if (!registered_) registered_ = CADOConnectionBroker::Instance()->Register(Descriptor()->DatabaseName, connection_);
  return *connection_;
}

void CAbstractADOConnection::SetExternalConnection(ado::TADOConnection* connection) {
  Release();
  connection_ = connection;
}

ado::TADOConnection& CAbstractADOConnection::SharedConnection() {
  ado::TADOConnection& mine = AdoConnection();
  // Not being registered means another connection held the name when this one tried. Its ADO
  // connection is used when the connection strings match, and a different string is an error
  // rather than a silent switch of database.
  if (registered_) return mine;
  ado::TADOConnection* other = CADOConnectionBroker::Instance()->Find(Descriptor()->DatabaseName);
  if (other && other->ConnectionString() != mine.ConnectionString())
    throw CDBException(
        delphi::Format("Another database is open under the name '%s'", Descriptor()->DatabaseName));
  return other ? *other : mine;
}

void CAbstractADOConnection::Open() {
  // Set before opening, so the type holds even when the open fails.
  Descriptor()->DatabaseType = ConnectionType();
  SharedConnection().Open();
}

void CAbstractADOConnection::Close() {
  depth_ = 0;
  // Only this object's own or external connection is closed, not one shared from another
  // registration, and the transaction depth is reset.
  if (connection_) connection_->Close();
}

void CAbstractADOConnection::BeginTransaction() {
  // Transactions nest by count: only the outermost begin and commit reach ADO, a commit at depth
  // zero does nothing, and a rollback at any depth undoes everything. Begin, Begin, Rollback
  // leaves depth 0, and a later Commit is ignored.
  if (depth_ == 0) SharedConnection().BeginTrans();
  ++depth_;
}

void CAbstractADOConnection::CommitTransaction() {
  if (depth_ == 0) return;
  if (--depth_ == 0) SharedConnection().CommitTrans();
}

void CAbstractADOConnection::RollbackTransaction() {
  if (depth_ == 0) return;
  depth_ = 0;
  SharedConnection().RollbackTrans();
}

void CAbstractADOConnection::Release() {
  depth_ = 0;
  // Unregistering happens before the pointer is cleared and the own connection is freed, so the
  // broker never keeps a freed connection; an external connection is dropped but not closed.
  if (registered_) CADOConnectionBroker::Instance()->Unregister(connection_);
  registered_ = false;
  if (own_) own_->Close();
  own_.reset();
  connection_ = nullptr;
}

void CAbstractADOConnection::BeforeDestruction() {
  Release();
  CAbstractDBConnection::BeforeDestruction();
}

// OpenADOConnection

CAbstractADOConnection* OpenADOConnection(TComponent* owner, TDatabaseType type, const std::string& server,
                                          const std::string& password, const std::string& user,
                                          const std::string& database) {
  CAbstractADOConnection* connection = nullptr;
  std::string connectionString;
  // For Access the server is the file path and also the descriptor's Path, while the database name
  // is still the broker name. Other types fail before anything is made.
  if (type == dbtMSAccess) {
    connection = New<CADOAccessConnection>(owner);
    connectionString = CADOAccessEngine::BuildConnectionString(server, password);
  } else if (type == dbtMSSQLServer) {
    connection = New<CADOSQLServerConnection>(owner);
    connectionString = CADOSQLServerEngine::BuildConnectionString(server, database, password, user);
  } else {
    throw CDBException("Database type not supported");
  }
  try {
    CDatabaseDescriptor* descriptor = connection->Descriptor();
    descriptor->ServerName = server;
    descriptor->DatabaseName = database;
    descriptor->DatabaseType = type;
    descriptor->Description = delphi::Format("[%s][%s]", server, database);
    if (type == dbtMSAccess) descriptor->Path = server;
    connection->SetConnectionString(connectionString);
  } catch (...) {
    Free(connection);
    throw;
  }
  return connection;
}

}  // namespace fw6
