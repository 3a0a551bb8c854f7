/*
 * Holds the process-wide services (object manager, file and shell services, INI properties, locale
 * database, event log and debug) in one static record and creates each one on its first request.
 * Some services build on others: properties take their file name from the file service, and debug
 * writes to the event log. Shutdown frees them all in an order that keeps each dependency alive
 * until its users are gone. The class also wraps a few platform calls: GUID creation, atomic
 * counters, and the computer and user names.
 */
#include "framework6/rtl/system.h"

#include <atomic>

#include "delphi/format.h"
#include "framework6/rtl/debug.h"
#include "framework6/rtl/event_log.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/locales.h"
#include "framework6/rtl/object_manager.h"
#include "framework6/rtl/properties.h"
#include "framework6/rtl/shell_service.h"
#include "platform/guid.h"
#include "platform/system.h"

namespace fw6 {

namespace {

// The process-wide services, each made on first use.
struct Services {
  CObjectManager* objectManager = nullptr;
  CAbstractFileService* fileService = nullptr;
  CAbstractShellService* shellService = nullptr;
  CIniFileProperties* properties = nullptr;
  CAbstractLocaleDatabase* localeDatabase = nullptr;
  CAbstractEventLog* eventLog = nullptr;
  CAbstractLogger* ownLogger = nullptr;  // the event log's logger when CSystem made it
  CDebug* debug = nullptr;
};
// Function-local static, so the record exists before any accessor uses it, whatever the order of
// static initialisation.
Services& The() {
  static Services services;
  return services;
}

template <class T>
void FreeService(T*& service) {
  // The slot is cleared before the object is freed, so it never points at a freed object while the
  // destructor runs.
  T* s = service;
  service = nullptr;
  FreeDeleter{}(s);
}

}  // namespace

CObjectManager* CSystem::ObjectManager() {
  if (!The().objectManager) The().objectManager = New<CObjectManager>();
  return The().objectManager;
}

CAbstractFileService* CSystem::FileService() {
  if (!The().fileService) The().fileService = New<CWinFileService>(nullptr);
  return The().fileService;
}

CAbstractShellService* CSystem::ShellService() {
  if (!The().shellService) The().shellService = New<CWinShellService>(nullptr);
  return The().shellService;
}

CAbstractEventLog* CSystem::EventLog() {
  Services& s = The();
  if (!s.eventLog) {
    // The default logger is reused only when it is a CFileLogger; otherwise a new one is made and
    // kept in ownLogger, so that Shutdown frees just the logger CSystem made itself.
    CAbstractLogger* logger = dynamic_cast<CFileLogger*>(DefaultLogger());
    if (!logger) logger = s.ownLogger = New<CFileLogger>();
    s.eventLog = New<CFileEventLog>(logger);
  }
  return s.eventLog;
}

CAbstractDebug* CSystem::Debug() {
  // Asking for Debug first creates the event log it writes to.
  if (!The().debug) The().debug = New<CDebug>(EventLog());
  return The().debug;
}

// Unlike Debug, this never creates the object and returns null until Debug has been called.
CAbstractDebug* CSystem::DebugIfCreated() { return The().debug; }

IPtr<IProperties> CSystem::Properties() {
  // The first call also creates the file service, which supplies the application INI file name.
  if (!The().properties) The().properties = New<CIniFileProperties>(FileService()->AppIniFileName());
  return IPtr<IProperties>(The().properties);
}

IPtr<ILocaleDatabase> CSystem::LocaleDatabase() {
  if (!The().localeDatabase) The().localeDatabase = New<CWinLocaleDatabase>(nullptr);
  return IPtr<ILocaleDatabase>(The().localeDatabase);
}

std::string CSystem::NewGuidString() {
  win::GUID g{};
  win::CoCreateGuid(&g);
  TGUID guid;
  guid.D1 = g.Data1;
  guid.D2 = g.Data2;
  guid.D3 = g.Data3;
  for (int i = 0; i < 8; ++i) guid.D4[i] = g.Data4[i];
  return GuidToString(guid);
}

std::string CSystem::GuidToString(const TGUID& guid) { return delphi::GUIDToString(guid); }

// atomic_ref makes the increment atomic on the caller's plain integer and yields the new value, so
// the counter must be suitably aligned for atomic access.
std::int32_t CSystem::InterlockedIncrement(std::int32_t& counter) { return ++std::atomic_ref<std::int32_t>(counter); }

std::int32_t CSystem::InterlockedDecrement(std::int32_t& counter) { return --std::atomic_ref<std::int32_t>(counter); }

std::string CSystem::ComputerName() {
  char buffer[256] = {};
  // One byte is held back, so the zeroed buffer always keeps a terminating NUL. When the call
  // fails the result is an empty string.
  win::DWORD size = sizeof buffer - 1;
  return win::GetComputerNameA(buffer, &size) ? std::string(buffer) : std::string();
}

std::string CSystem::UserName() {
  char buffer[256] = {};
  win::DWORD size = sizeof buffer - 1;
  return win::GetUserNameA(buffer, &size) ? std::string(buffer) : std::string();
}

// Registries go before the object manager, and debug reports outstanding references before it is
// freed. The event log goes after debug, which writes to it, and the own logger goes last because
// the event log uses it.
void CSystem::Shutdown() {
  Services& s = The();
  FreeService(s.localeDatabase);
  FreeService(s.shellService);
  FreeService(s.properties);
  FreeService(s.fileService);
  CObjectManager::FreeRegistries();
  FreeService(s.objectManager);
  if (CDebug* debug = s.debug) {
    debug->DumpReferences();
    s.debug = nullptr;
    Free(debug);
  }
  FreeService(s.eventLog);
  FreeService(s.ownLogger);
}

}  // namespace fw6
