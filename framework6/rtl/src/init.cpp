#include "framework6/rtl/init.h"

#include "delphi/format_settings.h"
#include "framework6/rtl/locales.h"
#include "framework6/rtl/logger.h"
#include "framework6/rtl/measurements.h"
#include "framework6/rtl/shell_service.h"
#include "framework6/rtl/system.h"
#include "framework6/rtl/xml.h"

namespace fw6 {

namespace {
bool initialized = false;
bool skipShutdown = false;
int sessions = 0;
}  // namespace

void InitFramework() {
  if (initialized) return;
  initialized = true;
  delphi::FormatSettings().TwoDigitYearCenturyWindow = 50;
  auto database = CSystem::LocaleDatabase();
  int system = -1;
  if (database->MeasurementSystem(database->DefaultLocale(), system)) {
    if (system == 0) SetDefaultMeasurement(msMillimeters);
    if (system == 1) SetDefaultMeasurement(msInches);
  }
  // The console platform has no screen: the standard 96 pixels per inch.
  SetScreenPixelsPerInch(96);
}

bool SkipShutdown() { return skipShutdown; }
void SetSkipShutdown(bool skip) { skipShutdown = skip; }

void StartupFramework() {
  if (sessions++ > 0) return;
  // A session starts from the settings it finds, whatever an earlier one
  // (or a unit initialised outside a session) took.
  initialized = false;
  CWinShellService::BroadcastMessage();  // KuWinSystem
  InitializeLoggerUnit();                // KuLogger
  InitFramework();                       // KuInit
}

void ShutdownFramework() {
  if (sessions == 0 || --sessions > 0) return;
  FinalizeXmlUnit();                       // KuXml
  if (!skipShutdown) CSystem::Shutdown();  // KuInit
  FinalizeLoggerUnit();                    // KuLogger
}

}  // namespace fw6
