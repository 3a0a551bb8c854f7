// The update engine (unit RumboArchiveUpdate): fetches the signed manifest
// from the update location, decides whether it offers a newer version than
// the program's file version and, when run, waits for the program to close,
// downloads the archive, checks its SHA-256, unpacks it over the program's
// folder with Kelt and starts the program again.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework6/rtl/execution.h"
#include "platform/types.h"
#include "updater/update_manifest.h"

namespace rumbo {

class CRumboAppUpdater : public fw6::CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CRumboAppUpdater, fw6::CExecutableComponent)

 public:
  explicit CRumboAppUpdater(fw6::TComponent* owner);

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

  // The progress lines of the log (the host decides whether they are kept);
  // errors always go to the event log.
  std::function<void(const std::string& line)> OnLog;
  // Called again and again while a step waits: a host with windows processes
  // their messages there, so its progress dialog stays responsive and its
  // abort takes effect.
  std::function<void()> OnWait;
  // The HTTP reply of a failed download, for the HTML viewer.
  std::function<void(const std::string& html)> OnShowHtml;

  void SetAppExeName(const std::string& path);
  // Downloads and checks the manifest and its signature; a failure is
  // notified as an error and ends in an abort (EAbort).
  void Check();
  // An archive with its SHA-256 and a version above the program's.
  bool IsUpdateAvailable() const;
  // Check, then the work when an update is offered; otherwise a silent abort
  // (EAbort without an error). A failed step notifies its error and aborts;
  // once the program has been asked to close, it is started again after
  // any failure, so an update never leaves the user without it.
  std::int32_t Execute() override;
  // <common data>/RumboUpdate/Archives/, made when missing.
  std::string GetArchiveFolder() const;
  // Fetches Location/name into the archive folder through the registered
  // HTTP transfer, or copies it from a folder (timeout in seconds for the
  // whole transfer, 0 = the transfer's default). A manifest larger than
  // 1 MiB, or an archive larger than an archive can be, is refused while it
  // arrives and leaves no file. A failure is notified and aborts.
  void DownloadFile(const std::string& name, int timeoutSeconds);

  // Inherited, then the line "Status: " or "Error (%d): %s".
  void NotifyStatus(fw6::CExecutableComponent* sender, const std::string& text) override;
  void NotifyError(fw6::CExecutableComponent* sender, const std::string& text, std::int32_t code) override;

 protected:
  void DoExecute() override;

 private:
  void Log(const std::string& line);
  [[noreturn]] void Fail(const std::string& text);
  void WaitForProgram();
  bool WaitAborting(unsigned milliseconds);
  // Waits for a process in short slices, calling OnWait between them; true
  // when it ended within limit milliseconds.
  bool WaitForProcess(win::HANDLE process, unsigned limit);
  void Unpack(const std::string& archive);
  // Starts the program (the shell's "open").
  void Launch();

  bool closedProgram_ = false;  // its window was asked to close in this run
};

}  // namespace rumbo
