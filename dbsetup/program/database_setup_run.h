// The work of the database set-up program, done once before any window:
// create the usage-statistics database on first use, upgrade it when a newer
// schema is installed. Failures go to the product log only.
#pragma once

namespace dbsetup {

inline constexpr const char* kSetupFailedLine = "Database setup failed!";
inline constexpr const char* kNoDataPathLine = "(PelnorDBSetup) Empty (common) application data path.";

// Never raises.
void SetupUsageDatabase() noexcept;

}  // namespace dbsetup
