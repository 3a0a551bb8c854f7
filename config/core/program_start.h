// What the configuration program does before any window exists: the
// program-wide file names, the shipped branding and ini files copied to where
// they are read, the database set-up run, and the branding file applied.
#pragma once
#include <functional>
#include <string>

#include "framework7/product/pelnor_defs.h"
#include "start_mode.h"

namespace sparlo_config {

using Log = std::function<void(const std::string& line)>;

struct TProgramNames {
  std::string Vendor = fw7::pelnor::DefaultVendor;
  std::string Product = fw7::pelnor::DefaultProduct;
};

// Vendor and product from "reg.ini", the folders and the file names; a
// folder that cannot be had is empty, so names built on it have no folder.
void FormProgramFiles(const std::string& exePath, TStartMode mode, TProgramNames& names,
                      fw7::pelnor::TProgramFiles& files);

// The shipped "Sparlo.ssf" and "<product>.ini" replace the shared and user
// copies when those are missing or older. A failed copy is logged.
void RefreshShippedCopies(const fw7::pelnor::TProgramFiles& files, const std::string& product, const Log& log);

// The "Version" of two branding files (an unreadable file has none) and the
// [Application] "Version" of two ini files: 1 when a is newer, -1 older.
int CompareProductFileVersion(const std::string& a, const std::string& b);
int CompareIniFileVersion(const std::string& a, const std::string& b);

// Starts a program through the shell's "open", shown or hidden; with `wait`
// waits for it, running `whileWaiting` between looks until it answers false
// (the program is ending); `exitCode`, when given, gets its exit code once it
// was waited for to its end (and is left alone otherwise). False when it did
// not start.
bool StartProgram(const std::string& program, const std::string& parameters, bool shown, bool wait,
                  const std::function<bool()>& whileWaiting = {}, int* exitCode = nullptr);

// Runs "PelnorDBSetup" of the program folder hidden and waits for it; a
// missing program is passed over.
void RunDatabaseSetup(const std::string& programFolder);

// Applies the shared branding file to the link values and the model list;
// an unreadable file changes nothing. The model list keeps (or gets) the
// built-in names when the file names none.
void LoadProductSettingsFile(const std::string& fileName, fw7::pelnor::TOEMPrinterList& models, const Log& log);

}  // namespace sparlo_config
