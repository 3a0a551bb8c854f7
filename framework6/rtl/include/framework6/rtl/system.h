// The system facade (unit KuSystem): a static class handing out the
// process-wide services, each made on first use and freed together by
// Shutdown, plus identifiers, interlocked counters and the machine's names.
#pragma once
#include <cstdint>
#include <string>

#include "framework6/rtl/platform.h"

namespace fw6 {

class CObjectManager;
class CAbstractFileService;
class CAbstractShellService;
class CAbstractEventLog;
class CAbstractDebug;
class IProperties;
class ILocaleDatabase;

class CSystem {
 public:
  static CObjectManager* ObjectManager();
  static CAbstractFileService* FileService();
  static CAbstractShellService* ShellService();
  static CAbstractEventLog* EventLog();
  static CAbstractDebug* Debug();
  // The tracker when it exists (objects leaving never create it).
  static CAbstractDebug* DebugIfCreated();
  // The application's settings file (application folder, "_", name, ".ini").
  static IPtr<IProperties> Properties();
  static IPtr<ILocaleDatabase> LocaleDatabase();

  // A new identifier from the platform's random source, in registry form.
  static std::string NewGuidString();
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
  static std::string GuidToString(const TGUID& guid);
  // Atomic; the value after the step.
  static std::int32_t InterlockedIncrement(std::int32_t& counter);
  static std::int32_t InterlockedDecrement(std::int32_t& counter);
  static std::string ComputerName();
  static std::string UserName();

  // Frees the services: locale database, shell service, settings store, file
  // service, class and interface registries, object manager; then the
  // tracker's listing goes to the event log, the tracker is freed, and last
  // the event log and the logger it made.
  static void Shutdown();
};

}  // namespace fw6
