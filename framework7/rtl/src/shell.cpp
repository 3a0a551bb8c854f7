/*
 * Provides the shell service: launching files and web addresses, finding the browser, and letting
 * listener objects fix up executable names that do not exist. A CAbstractShellServiceListener adds
 * itself to the process-wide listener list after construction and removes itself before
 * destruction. Execute prepares the name, sends http addresses to the browser found in the
 * registry when there is one, and hands everything to the OS services.
 */
#include "framework7/rtl/shell.h"

#include <algorithm>
#include <vector>

#include "framework7/rtl/file_utils.h"
#include "framework7/rtl/os_services.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

namespace {
std::vector<IShellServiceListener*>& Listeners() {
  static auto* listeners = new std::vector<IShellServiceListener*>;  // lives to the process end
  return *listeners;
}
}  // namespace

void CAbstractShellServiceListener::AfterConstruction() {
  CInterfacedObject::AfterConstruction();
  CShellService::AddListener(this);
}

void CAbstractShellServiceListener::BeforeDestruction() {
  CShellService::RemoveListener(this);
  CInterfacedObject::BeforeDestruction();
}

void* CAbstractShellServiceListener::FindInterface(const TGUID& iid) {
  if (iid == IShellServiceListener::IID) return static_cast<IShellServiceListener*>(this);
  return CInterfacedObject::FindInterface(iid);
}

std::string CWinShellService::GetFolderPath(int csidl, const std::string& defaultValue) {
  std::string path;
  return OsServices().GetFolderPath(csidl, path) ? path : defaultValue;
}

std::string CShellService::GetBrowserPath() {
  std::string path;
  // Reads the default value of the browser's App Paths key; a path to a file that does not exist
  // gives empty text.
  if (!OsServices().ReadMachineString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", "",
                                      path))
    return {};
  return CFile::Exists(path) ? path : std::string();
}

void CShellService::AddListener(IShellServiceListener* listener) {
  auto& list = Listeners();
  // Null and already-listed listeners are ignored.
  if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void CShellService::RemoveListener(IShellServiceListener* listener) { std::erase(Listeners(), listener); }

void CShellService::ResolveFile(std::string& fileName) {
  if (CFile::Exists(fileName)) return;
  // The list is copied so listeners may change it while being called. Each listener sees the name
  // as the previous listener left it.
  const auto listeners = Listeners();
  for (IShellServiceListener* l : listeners) l->ResolveFile(fileName);
}

std::string CShellService::PrepareFileName(const std::string& text) {
  std::string name = Trim(text);
  if (SameText(CPath::ExtractFileExt(name), ".exe")) ResolveFile(name);
  // Quotes a name with spaces unless it is a URL or already starts with a quote, e.g. C:\Program
  // Files\a.exe.
  if (name.find(' ') != std::string::npos && name.find("://") == std::string::npos && name.front() != '"')
    name = "\"" + name + "\"";
  return name;
}

int CShellService::Execute(const std::string& fileName, const std::string& parameters, const std::string& verb,
                           bool hidden) {
  const std::string lower = LowerCase(Trim(fileName));
  // The match ignores case and works whether or not the address is quoted. When no browser is
  // found, the address goes to the shell like any other file.
  if (lower.rfind("http", 0) == 0 || lower.rfind("\"http", 0) == 0) {
    const std::string browser = GetBrowserPath();
    if (!browser.empty())
      return OsServices().ShellExecute(verb, browser, parameters + " " + PrepareFileName(fileName), hidden);
  }
  return OsServices().ShellExecute(verb, PrepareFileName(fileName), parameters, hidden);
}

unsigned CShellService::BroadcastMessage() {
  static const unsigned id = OsServices().RegisterWindowMessage("CWM_BROADCAST");
  return id;
}

}  // namespace fw7
