/*
 * Updates a program from a signed manifest: Check fetches the manifest and its signature, verifies
 * the signature over the exact bytes and only then parses the program's section into Offer.
 * IsUpdateAvailable accepts only an offer with a valid digest and a higher version. Execute runs
 * Check itself; the inherited execution then reaches DoExecute, which waits for the program to
 * close, downloads the archive, checks its digest, unpacks it and restarts the program.
 * closedProgram_ links WaitForProgram to DoExecute's restart decision.
 */
#include "updater/app_updater.h"

#include <chrono>
#include <thread>

#include "delphi/format.h"
#include "delphi/platform_exceptions.h"
#include "framework6/rtl/event_log.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/file_service.h"
#include "framework6/rtl/system.h"
#include "framework6/rtl/version.h"
#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/web/http.h"
#include "platform/window.h"
#include "archive/rumbo_archive.h"
#include "framework6/rtl/object_manager.h"
#include "updater/web_classes.h"
#include "updater_texts.h"

namespace rumbo {

namespace {

using delphi::Format;

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
// Keeps the trailing slash, so "a/b/x.exe" gives "a/b/" and a name can be appended directly; the
// result is empty when there is no slash.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A manifest is a few lines: more than this is not one, whether it comes
// over the web (refused while it arrives) or from a folder.
constexpr std::int64_t kMaxManifestSize = 1 << 20;

std::string ReadManifestFile(const std::string& fileName) {
  win::HANDLE file = win::CreateFileA(fileName.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                                      win::OPEN_EXISTING, 0, nullptr);
  if (file == win::INVALID_HANDLE_VALUE) throw fw6::CIOException(Format(texts::SFileNotFound, fileName));
  std::string text;
  char buffer[1 << 16];
  win::DWORD read = 0;
  // The size is tested before each append, so reading stops once the text has passed the cap, at
  // most one buffer beyond it.
  while (win::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0 &&
         std::int64_t(text.size()) <= kMaxManifestSize)
    text.append(buffer, read);
  win::CloseHandle(file);
  // Exactly 1 MiB still passes; one byte more is refused.
  if (std::int64_t(text.size()) > kMaxManifestSize) throw fw6::CIOException(Format(texts::STooLarge, fileName));
  return text;
}

bool IsManifestFile(const std::string& name) {
  return name == kManifestName || name == std::string(kManifestName) + kSignatureSuffix;
}

std::int64_t FileSizeOf(const std::string& fileName) {
  win::WIN32_FILE_ATTRIBUTE_DATA data{};
  // The result is -1 for a file whose attributes cannot be read, so a missing source passes the
  // size test and the copy below reports it as not found.
  if (!win::GetFileAttributesExA(fileName.c_str(), win::GetFileExInfoStandard, &data)) return -1;
  return std::int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

std::string OwnFolder() {
  char path[4096] = {};
  const win::DWORD length = win::GetModuleFileNameA(nullptr, path, sizeof path);
  return FolderOf(std::string(path, length < sizeof path ? length : 0));
}

// HKLM\SOFTWARE\Ulmer\RumboUpdate "InitialWaitSeconds": how long the program
// is given to close by itself before its window is looked for (10 s).
unsigned ConfiguredInitialWait() {
  win::HKEY key = nullptr;
  win::DWORD seconds = 10, size = sizeof seconds, type = 0;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\RumboUpdate", 0, win::KEY_READ, &key) == 0) {
    // A missing value, a value of another type or more than 3600 seconds falls back to 10; the
    // result is in milliseconds, so 30 gives 30000.
    if (win::RegQueryValueExA(key, "InitialWaitSeconds", nullptr, &type, reinterpret_cast<win::LPBYTE>(&seconds), &size) != 0 ||
        type != win::REG_DWORD || seconds > 3600)
      seconds = 10;
    win::RegCloseKey(key);
  }
  return seconds * 1000;
}

}  // namespace

CRumboAppUpdater::CRumboAppUpdater(fw6::TComponent* owner)
    : CExecutableComponent(owner), ToolFolder(OwnFolder()), InitialWait(ConfiguredInitialWait()) {}

void CRumboAppUpdater::NotifyStatus(fw6::CExecutableComponent* sender, const std::string& text) {
  CExecutableComponent::NotifyStatus(sender, text);
  Log(Format(texts::SStatusLog, text));
}

void CRumboAppUpdater::NotifyError(fw6::CExecutableComponent* sender, const std::string& text, std::int32_t code) {
  CExecutableComponent::NotifyError(sender, text, code);
  if (auto* log = fw6::CSystem::EventLog()) log->Write(Format(texts::SErrorLog, code, text), fw6::etPlain, 0, "");
}

void CRumboAppUpdater::Log(const std::string& line) {
  if (OnLog) OnLog(line);
}

void CRumboAppUpdater::Fail(const std::string& text) {
  NotifyError(this, text, -1);
  delphi::Abort();
}

// Must come before Check: ExeFileName selects the manifest's section, and AppVersion is what the
// offer is compared with.
void CRumboAppUpdater::SetAppExeName(const std::string& path) {
  AppExePath = path;
  ExeFileName = FileNameOf(path);
  auto info = fw6::MakeOwned<fw6::CVersionInfo>();
  fw6::CSystem::FileService()->ReadVersionInfo(path, *info);
  AppVersion = info->FileVersion()->ToString();
}

std::string CRumboAppUpdater::GetArchiveFolder() const {
  auto* files = fw6::CSystem::FileService();
  return files->ForceFolder(files->GetCommonDataFolder() + "RumboUpdate/Archives/");
}

void CRumboAppUpdater::DownloadFile(const std::string& name, int timeoutSeconds) {
  const std::string separator = !Location.empty() && Location.back() == '/' ? "" : "/";
  const std::string remote = Location + separator + name;
  const std::string local = GetArchiveFolder() + name;
  // The manifest and its signature both get the 1 MiB cap; any other name counts as an archive.
  const std::int64_t cap = IsManifestFile(name) ? kMaxManifestSize : kMaxArchiveSize;
  Log(Format(texts::SDownloadFileLog, web::RedactedLocation(remote), local));
  // A copy from an earlier run is removed first, so a failed download cannot leave it behind to be
  // read as new.
  win::DeleteFileA(local.c_str());
  try {
    if (!web::LocationScheme(Location).empty()) {
      fw6::TOwned<CAbstractHTTPTransfer> transfer(
          fw6::CSystem::ObjectManager()->CreateObject<CAbstractHTTPTransfer>(nullptr));
      // A child: the updater's abort ends the transfer; its notifications stay its own.
      transfer->SetParentExecutable(this);
      transfer->PropagateToParent = false;
      std::string transportError;
      // The text is kept rather than reported here, so the failure is reported once, below, as
      // this updater's own error.
      transfer->OnError = [&](fw6::CExecutableComponent*, const std::string& text, std::int32_t) { transportError = text; };
      transfer->OnWait = OnWait;
      // The name is one segment of the address, whatever signs it holds.
      transfer->URL = Location + separator + web::PercentEncodeSegment(name);
      transfer->LocalFile = local;
      if (timeoutSeconds != 0) transfer->Timeout = timeoutSeconds;
      transfer->MaxContentLength = cap;
      transfer->Run(CAbstractHTTPTransfer::haGet);
      if (transfer->HasError()) {
        if (OnShowHtml) OnShowHtml(transfer->ResponseText);
        Log(Format(texts::SHttpErrorLog, transfer->ResponseText));
        delphi::Abort();
      }
      if (IsAborted()) delphi::Abort();
      // A transport failure becomes an exception that carries the captured text and is handled by
      // the catch below.
      if (transfer->ErrorCount() > 0) throw fw6::CIOException(transportError);
    } else if (Location.find("ftp:") != std::string::npos) {
      // No FTP transfer is registered in this program: the creation fails.
      fw6::TOwned<CAbstractFTPTransfer> transfer(
          fw6::CSystem::ObjectManager()->CreateObject<CAbstractFTPTransfer>(nullptr));
      throw fw6::CIOException(Format(texts::SCannotDownload, remote));
    } else if (Location.find("://") != std::string::npos) {
      throw fw6::CIOException(Format(texts::SCannotDownload, remote));
    } else if (FileSizeOf(remote) > cap) {
      throw fw6::CIOException(Format(texts::STooLarge, remote));
    } else if (!win::CopyFileA(remote.c_str(), local.c_str(), win::FALSE)) {
      win::DeleteFileA(local.c_str());
      throw fw6::CIOException(Format(texts::SFileNotFound, remote));
    }
  } catch (const std::exception& error) {
    // Each exception from the steps above is reported as a failed download of the name, with its
    // detail only in the event log, and ends in an abort.
    NotifyError(this, Format(texts::SCannotDownload, name), -1);
    if (auto* log = fw6::CSystem::EventLog()) log->Write(error.what(), fw6::etError, -1, "");
    delphi::Abort();
  }
}

void CRumboAppUpdater::Check() {
  ShowStatus(Format(texts::SDownloading, kManifestName));
  DownloadFile(kManifestName, 120);
  const std::string signatureName = std::string(kManifestName) + kSignatureSuffix;
  DownloadFile(signatureName, 120);
  const std::string folder = GetArchiveFolder();
  try {
    const std::string manifest = ReadManifestFile(folder + kManifestName);
    // The signature is checked over the exact downloaded bytes before anything is parsed, so a
    // manifest that fails the check never sets Offer.
    CheckManifestSignature(manifest, ReadManifestFile(folder + signatureName), ConfiguredUpdateKeys());
    Offer = ReadUpdateOffer(manifest, ExeFileName);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  // An archive without a valid digest is only logged here; IsUpdateAvailable then turns it away.
  if (!Offer.archive.empty() && !IsSha256Text(Offer.sha256)) Log(Format(texts::SNoDigestLog, Offer.archive));
}

bool CRumboAppUpdater::IsUpdateAvailable() const {
  // An archive that cannot be checked is no offer.
  if (Offer.archive.empty() || !IsSha256Text(Offer.sha256)) return false;
  auto offered = fw6::MakeOwned<fw6::CLongVersion>();
  auto installed = fw6::MakeOwned<fw6::CLongVersion>();
  offered->SetText(Offer.version);
  installed->SetText(AppVersion);
  // Only a strictly higher offered version counts; an equal version gives no update.
  return offered->Compare(installed.get()) > 0;
}

std::int32_t CRumboAppUpdater::Execute() {
  Check();
  if (!IsUpdateAvailable()) delphi::Abort();
  return CExecutableComponent::Execute();
}

bool CRumboAppUpdater::WaitAborting(unsigned milliseconds) {
  // Sleeps in slices of at most 50 ms, shortened to the time that remains, and calls OnWait
  // between them; returns false only on abort, so a zero wait returns true at once.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!IsAborted() && std::chrono::steady_clock::now() < end) {
    if (OnWait) OnWait();
    std::this_thread::sleep_for(std::min(std::chrono::milliseconds(50), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                             end - std::chrono::steady_clock::now())));
  }
  return !IsAborted();
}

void CRumboAppUpdater::WaitForProgram() {
  ShowStatus(Format(texts::SWaitingToClose, ExeFileName));
  // An abort during the initial wait ends the step; without a window class there is no window to
  // look for.
  if (!WaitAborting(InitialWait) || WindowClass.empty()) return;
  while (!IsAborted()) {
    win::HWND window = win::FindWindowA(WindowClass.c_str(), nullptr);
    if (window == nullptr || !win::IsWindow(window)) return;
    win::DWORD processId = 0;
    win::GetWindowThreadProcessId(window, &processId);
    win::HANDLE process = win::OpenProcess(win::SYNCHRONIZE, win::FALSE, processId);
    win::SendMessageA(window, win::WM_CLOSE, 0, 0);
    // Set as soon as the close is requested, so DoExecute restarts the program even if a later
    // step fails.
    closedProgram_ = true;
    if (process == nullptr) continue;
    const bool ended = WaitForProcess(process, CloseWait);
    win::CloseHandle(process);
    // The program did not end within CloseWait and nothing aborted, so the update cannot go on.
    if (!ended && !IsAborted()) Fail(Format(texts::SWaitingToClose, ExeFileName));
  }
}

// Waits in slices so that an abort ends the wait within a moment.
bool CRumboAppUpdater::WaitForProcess(win::HANDLE process, unsigned limit) {
  // Counts 100 ms per slice instead of measuring time, so a CloseWait of 60000 allows at most 600
  // slices, plus the time OnWait takes.
  for (unsigned waited = 0; !IsAborted() && waited < limit; waited += 100) {
    if (OnWait) OnWait();
    if (win::WaitForSingleObject(process, 100) == win::WAIT_OBJECT_0) return true;
  }
  return false;
}

void CRumboAppUpdater::Unpack(const std::string& archive) {
  ShowStatus(Format(texts::SExtractingArchive, Offer.archive));
  const std::string kelt = ToolFolder + "Kelt";
  if (win::GetFileAttributesA(kelt.c_str()) == win::INVALID_FILE_ATTRIBUTES) Fail(Format(texts::SFileNotFound, kelt));
  std::string commandLine = win::JoinCommandLine({kelt, "-x", FolderOf(AppExePath), archive});
  win::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  win::PROCESS_INFORMATION process{};
  // Starts at 1, so a process that cannot be started counts as a failed unpack.
  win::DWORD exitCode = 1;
  if (win::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, win::FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
    // Kelt is not stopped by an abort: a half-unpacked program would be worse.
    while (OnWait && win::WaitForSingleObject(process.hProcess, 100) == win::WAIT_TIMEOUT) OnWait();
    // When OnWait is unset the loop above ends at once, and this is the only wait.
    win::WaitForSingleObject(process.hProcess, win::INFINITE);
    win::GetExitCodeProcess(process.hProcess, &exitCode);
    win::CloseHandle(process.hThread);
    win::CloseHandle(process.hProcess);
  }
  // A failed unpack is reported; the program is still started again.
  if (exitCode != 0) NotifyError(this, Format(texts::SUnpackFailed, Offer.archive, int(exitCode)), -1);
}

void CRumboAppUpdater::DoExecute() {
  closedProgram_ = false;
  WaitForProgram();
  if (IsAborted()) {
    // After an abort while waiting, the program is restarted only if this run asked it to close.
    if (closedProgram_) Launch();
    return;
  }
  // From here on the program may have been closed for the update: whatever
  // happens, it is started again as it would have been after a good one.
  try {
    ShowStatus(Format(texts::SDownloadingArchive, Offer.archive));
    const std::string archive = GetArchiveFolder() + Offer.archive;
    DownloadFile(Offer.archive, 0);
    try {
      CheckArchiveDigest(archive, Offer.sha256);
    } catch (const std::exception& error) {
      // A digest mismatch throws through Fail into the catch below, which restarts the program and
      // rethrows.
      Fail(error.what());
    }
    if (!IsAborted()) Unpack(archive);
  } catch (...) {
    // Restarts when AutoRestart is set or this run closed the program, then lets the failure
    // propagate.
    if (AutoRestart || closedProgram_) Launch();
    throw;
  }
  // After an abort or any reported error, the program is restarted when AutoRestart is set or this
  // run closed it; after a clean update only AutoRestart decides.
  if ((IsAborted() || ErrorCount() > 0) ? (AutoRestart || closedProgram_) : AutoRestart) Launch();
}

void CRumboAppUpdater::Launch() {
  ShowStatus(Format(texts::SLaunching, AppExePath));
  win::ShellExecuteA(nullptr, "open", AppExePath.c_str(), nullptr, nullptr, 1);
}

}  // namespace rumbo
