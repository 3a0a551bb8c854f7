// The update engine (unit RumboArchiveUpdate): fetches the signed manifest
// from the update location, decides whether it offers a newer version than
// the program's file version and, when run, waits for the program to close,
// downloads the archive, checks its SHA-256, unpacks it over the program's
// folder with Kelt and starts the program again.
#pragma once
#include <functional>
#include <string>

#include "archive/archive_component.h"
#include "updater/update_manifest.h"

namespace rumbo {

class CRumboAppUpdater : public CArchiveComponent {
 public:
  CRumboAppUpdater();

  std::string Location;     // a web address (http, https) or a folder
  std::string AppExePath;   // the program to update
  std::string WindowClass;  // its main window's class; empty when unknown
  std::string ExeFileName;  // names the manifest's section
  std::string AppVersion;   // the program's file version, "1.0.0.9"
  UpdateOffer Offer;        // what the manifest offers
  bool AutoRestart = true;
  // Where Kelt is looked for; the update program's own folder by default.
  std::string ToolFolder;
  // The wait before the program's window is looked for ("InitialWaitSeconds"
  // of HKLM\SOFTWARE\Ulmer\RumboUpdate, 10 s), and the longest wait for its
  // process to end once asked to close (milliseconds).
  unsigned InitialWait;
  unsigned CloseWait = 60000;

  // The error notification (text, code) and the log.
  std::function<void(const std::string& text, int code)> OnError;
  std::function<void(const std::string& line)> OnLog;
  // The HTTP reply of a failed download, for the HTML viewer.
  std::function<void(const std::string& html)> OnShowHtml;

  void SetAppExeName(const std::string& path);
  // Downloads and checks the manifest and its signature; raises on failure.
  void Check();
  // Check without raising: false when it failed (the error was notified).
  bool TryCheck();
  bool IsUpdateAvailable() const;
  // Check, then the work when an update is offered. False when anything
  // failed (the error was notified), true when done or nothing was offered.
  bool Run();
  // <common data>/RumboUpdate/Archives/, made when missing.
  std::string GetArchiveFolder() const;
  // Fetches Location/name into the archive folder (timeout in seconds, 0 =
  // the transfer's default); raises after notifying the error.
  void DownloadFile(const std::string& name, int timeoutSeconds);

 protected:
  void DoExecute() override;

 private:
  void Status(const std::string& text);
  void Log(const std::string& line);
  void Error(const std::string& text, int code);
  void WaitForProgram();
  bool WaitAborting(unsigned milliseconds);
  void Unpack(const std::string& archive);

  bool failed_ = false;
};

}  // namespace rumbo
