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
#include "updater_texts.h"

namespace rumbo {

namespace {

using delphi::Format;

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ReadWhole(const std::string& fileName) {
  win::HANDLE file = win::CreateFileA(fileName.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                                      win::OPEN_EXISTING, 0, nullptr);
  if (file == win::INVALID_HANDLE_VALUE) throw fw6::CIOException(Format(texts::SFileNotFound, fileName));
  std::string text;
  char buffer[1 << 16];
  win::DWORD read = 0;
  // A manifest is a few lines: more than 1 MB is not one.
  while (win::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0 && text.size() < (1u << 20))
    text.append(buffer, read);
  win::CloseHandle(file);
  return text;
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
  const std::string remote = Location + (!Location.empty() && Location.back() == '/' ? "" : "/") + name;
  const std::string local = GetArchiveFolder() + name;
  Log(Format(texts::SDownloadFileLog, web::RedactedLocation(remote), local));
  win::DeleteFileA(local.c_str());
  try {
    if (!web::LocationScheme(Location).empty()) {
      web::HttpRequest request;
      request.url = remote;
      request.localFile = local;
      request.timeoutSeconds = timeoutSeconds;
      web::HttpListener listener;
      listener.aborted = [this] { return IsAborted(); };
      try {
        web::Transfer(request, listener);
      } catch (const web::WebError& error) {
        if (error.kind() == web::WebError::Kind::Status) {
          if (OnShowHtml) OnShowHtml(error.what());
          Log(Format(texts::SHttpErrorLog, error.what()));
        }
        throw;
      }
    } else if (Location.find("://") != std::string::npos) {
      // Only web addresses and folders are update locations (no FTP transfer is registered).
      throw fw6::CIOException(Format(texts::SCannotDownload, remote));
    } else if (!win::CopyFileA(remote.c_str(), local.c_str(), win::FALSE)) {
      win::DeleteFileA(local.c_str());
      throw fw6::CIOException(Format(texts::SFileNotFound, remote));
    }
  } catch (const std::exception& error) {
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
  const std::string manifest = ReadWhole(folder + kManifestName);
  try {
    CheckManifestSignature(manifest, ReadWhole(folder + signatureName), ConfiguredUpdateKeys());
    Offer = ReadUpdateOffer(manifest, ExeFileName);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
}

bool CRumboAppUpdater::IsUpdateAvailable() const {
  if (Offer.archive.empty()) return false;
  auto offered = fw6::MakeOwned<fw6::CLongVersion>();
  auto installed = fw6::MakeOwned<fw6::CLongVersion>();
  offered->SetText(Offer.version);
  installed->SetText(AppVersion);
  return offered->Compare(installed.get()) > 0;
}

std::int32_t CRumboAppUpdater::Execute() {
  Check();
  if (!IsUpdateAvailable()) delphi::Abort();
  return CExecutableComponent::Execute();
}

bool CRumboAppUpdater::WaitAborting(unsigned milliseconds) {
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
  if (!WaitAborting(InitialWait) || WindowClass.empty()) return;
  while (!IsAborted()) {
    win::HWND window = win::FindWindowA(WindowClass.c_str(), nullptr);
    if (window == nullptr || !win::IsWindow(window)) return;
    win::DWORD processId = 0;
    win::GetWindowThreadProcessId(window, &processId);
    win::HANDLE process = win::OpenProcess(win::SYNCHRONIZE, win::FALSE, processId);
    win::SendMessageA(window, win::WM_CLOSE, 0, 0);
    if (process == nullptr) continue;
    const bool ended = WaitForProcess(process, CloseWait);
    win::CloseHandle(process);
    if (!ended && !IsAborted()) Fail(Format(texts::SWaitingToClose, ExeFileName));
  }
}

// Waits in slices so that an abort ends the wait within a moment.
bool CRumboAppUpdater::WaitForProcess(win::HANDLE process, unsigned limit) {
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
  win::DWORD exitCode = 1;
  if (win::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, win::FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
    // Kelt is not stopped by an abort: a half-unpacked program would be worse.
    while (OnWait && win::WaitForSingleObject(process.hProcess, 100) == win::WAIT_TIMEOUT) OnWait();
    win::WaitForSingleObject(process.hProcess, win::INFINITE);
    win::GetExitCodeProcess(process.hProcess, &exitCode);
    win::CloseHandle(process.hThread);
    win::CloseHandle(process.hProcess);
  }
  // A failed unpack is reported; the program is still started again.
  if (exitCode != 0) NotifyError(this, Format(texts::SUnpackFailed, Offer.archive, int(exitCode)), -1);
}

void CRumboAppUpdater::DoExecute() {
  WaitForProgram();
  if (IsAborted()) return;
  ShowStatus(Format(texts::SDownloadingArchive, Offer.archive));
  const std::string archive = GetArchiveFolder() + Offer.archive;
  DownloadFile(Offer.archive, 0);
  try {
    CheckArchiveDigest(archive, Offer.sha256);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  if (IsAborted()) return;
  Unpack(archive);
  if (IsAborted() || !AutoRestart) return;
  ShowStatus(Format(texts::SLaunching, AppExePath));
  win::ShellExecuteA(nullptr, "open", AppExePath.c_str(), nullptr, nullptr, 1);
}

}  // namespace rumbo
