/*
 * Counts nested start calls. Only the first call sets the two-digit-year window to 50 and calls
 * RegisterUnitFinalizers, and only the matching last shutdown calls CSystem::FinalizeUnits.
 */
#include "framework7/rtl/startup.h"

#include "delphi/format_settings.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/system.h"
#include "unit_finalizers.h"

namespace fw7 {

namespace {
int startCount = 0;
}  // namespace

void StartupRtl() {
  if (startCount++ > 0) return;
  FormatSettings().TwoDigitYearCenturyWindow = 50;
  RegisterUnitFinalizers();
}

void ShutdownRtl() {
  if (startCount == 0 || --startCount > 0) return;
  CSystem::FinalizeUnits();
}

}  // namespace fw7
