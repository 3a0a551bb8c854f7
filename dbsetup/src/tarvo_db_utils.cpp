#include "dbsetup/tarvo_db_utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "framework7/data/db_builder.h"
#include "framework7/data/jet_engine.h"
#include "platform/handle.h"
#include "platform/sync.h"

namespace dbsetup {

using namespace fw7;

namespace {

// A new file is built in a folder of the set-up's own beside it, which
// nobody else may enter: no other program opens it, and so holds it up,
// while it is built.
std::string BuildingFolder(const std::string& dataFile) {
  std::filesystem::path path(dataFile);
  return (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(getpid()) + ".building"))
      .string();
}

// The data file's structure version; a file that cannot say (no Properties
// table, another password) raises.
std::string DataFileVersion(CDbGateway* data) {
  TOwned<CDbProperties> properties(New<CDbProperties>(data));
  std::string version;
  properties->ReadString("General", "Version", version, "1.0");
  return version;
}

// One set-up at a time on the machine: programs started together at log-in
// wait for the one that builds or upgrades the file and then find it current.
// Without the lock (it cannot be made, or its holder hangs) the set-up goes
// on alone: its transaction still keeps the file whole.
class CSetupLock {
 public:
  CSetupLock() : mutex_(win::CreateMutexA(nullptr, win::FALSE, "Global\\TarvoDBUtils.SetupDatabase")) {
    if (mutex_ == nullptr) return;
    const win::DWORD result = win::WaitForSingleObject(mutex_, kWaitMs);
    owned_ = result == win::WAIT_OBJECT_0 || result == win::WAIT_ABANDONED;
  }
  ~CSetupLock() {
    if (owned_) win::ReleaseMutex(mutex_);
    if (mutex_ != nullptr) win::CloseHandle(mutex_);
  }
  CSetupLock(const CSetupLock&) = delete;
  CSetupLock& operator=(const CSetupLock&) = delete;

 private:
  // Longer than an upgrade that waits out a writer's busy timeout.
  static constexpr win::DWORD kWaitMs = 3 * 60 * 1000;
  win::HANDLE mutex_;
  bool owned_ = false;
};

void Build(CDatabaseSchema* schema, CDbGateway* source, CDbGateway* target) {
  TOwned<CDatabaseBuilder> builder(New<CDatabaseBuilder>(nullptr));
  builder->Schema = schema;
  builder->SourceGateway = source;
  builder->TargetGateway = target;
  builder->Options |= CExecutableComponent::NoExceptionMessage;
  builder->Execute();
}

}  // namespace

std::uint8_t CTarvoDBUtils::SetupDatabase(const std::string& templateFile, const std::string& schemaFile,
                                          const std::string& dataFile, const std::string& userName,
                                          const std::string& password, bool /*verbose*/) {
  CSetupLock lock;
  TOwned<CMsAccessDbService> service(New<CMsAccessDbService>(nullptr));
  service->TemplateFile = templateFile;
  TOwned<CDbGateway> schemaGateway(service->OpenDatabase(nullptr, schemaFile, password, userName));
  TOwned<CDbGateway> dataGateway(service->OpenDatabase(nullptr, dataFile, password, userName));
  // The schema is only read: it may lie in a read-only folder and keeps its journal.
  CDbConnection* schemaConnection = schemaGateway->AcquireConnection(false);
  dynamic_cast<CAdoConnection&>(*schemaConnection).Connection().SetMode(ado::TConnectMode::cmRead);
  struct Release {
    CDbGateway* gateway;
    CDbConnection*& connection;
    ~Release() { gateway->ReleaseConnection(connection); }
  } release{schemaGateway.get(), schemaConnection};

  TOwned<CDatabaseSchema> schema(New<CDatabaseSchema>(nullptr));
  schema->Load(schemaGateway.get());

  const bool exists = std::filesystem::exists(dataFile);
  bool build = !exists;
  if (exists) {
    std::string schemaVersion = schema->Property("Version", "1.0");
    try {
      build = CompareVersionText(DataFileVersion(dataGateway.get()), schemaVersion) < 0;
    } catch (const std::exception&) {
      build = true;
    }
  }
  if (!build) return 0;
  if (exists) {
    Build(schema.get(), schemaGateway.get(), dataGateway.get());
    return 2;
  }
  // A new file comes to be whole or not at all, and nothing of its building
  // stays (a folder of an ended process of this number, neither).
  const std::string folder = BuildingFolder(dataFile);
  const std::string building = folder + "/" + std::filesystem::path(dataFile).filename().string();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (::mkdir(folder.c_str(), 0700) != 0) throw CIOException("Cannot create folder '" + folder + "'");
  struct Gone {
    const std::string& folder;
    ~Gone() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } gone{folder};
  service->CreateDatabase(building);
  {
    TOwned<CDbGateway> buildingGateway(service->OpenDatabase(nullptr, building, password, userName));
    Build(schema.get(), schemaGateway.get(), buildingGateway.get());
  }
  if (::link(building.c_str(), dataFile.c_str()) != 0)
    throw CIOException("Cannot copy file '" + building + "'\rto '" + dataFile + "'");
  return 1;
}

std::string CTarvoDBUtils::BuildConnectionString(const std::string& dataSource, const std::string& userName,
                                                 const std::string& password) {
  TOwned<CDbConnectionInfo> info(New<CDbConnectionInfo>());
  info->DatabaseName = dataSource;
  info->UserName = userName;
  info->Password = password;
  TOwned<CAdoMsAccessConnectionStringBuilder> builder(New<CAdoMsAccessConnectionStringBuilder>(nullptr));
  builder->ConnectionInfo = info.get();
  std::string text;
  builder->BuildConnectionString(text);
  return text;
}

namespace {

int InsertRow(statslib::CTarvoDBClient& client, const std::string& sql, const char* idName, int id,
              const char* nameName, const std::string& name) {
  try {
    client.PrepareCommand(sql);
    client.SetParam(idName, id);
    client.SetParam(nameName, name);
    return client.Execute();
  } catch (...) {
    return -1;
  }
}

}  // namespace

int InsertPrinter(statslib::CTarvoDBClient& client, int printerId, const std::string& printerName) {
  return InsertRow(client, "insert into Printer (PrinterID, PrinterName) values (:PrinterID, :PrinterName)",
                   "PrinterID", printerId, "PrinterName", printerName);
}

int InsertPrintOutFormat(statslib::CTarvoDBClient& client, int printOutFormatId, const std::string& printOutFormat) {
  return InsertRow(client,
                   "insert into PrintOutFormat (PrintOutFormatID, PrintOutFormat) values (:PrintOutFormatID, "
                   ":PrintOutFormat)",
                   "PrintOutFormatID", printOutFormatId, "PrintOutFormat", printOutFormat);
}

}  // namespace dbsetup
