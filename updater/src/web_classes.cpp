#include "updater/web_classes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"

namespace rumbo {

namespace {

bool SameText(const std::string& a, const char* b) {
  const std::string_view other(b);
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::int64_t ToInteger(const std::string& text) {
  try {
    std::size_t used = 0;
    const long long value = std::stoll(text, &used);
    return used == text.size() && value >= 0 ? value : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

CAbstractHTTPTransfer::CAbstractHTTPTransfer(fw6::TComponent* owner)
    : CExecutableComponent(owner), headerLines_(fw6::New<fw6::CStringList>()),
      responseHeaders_(fw6::New<fw6::CStringList>()) {}

CAbstractHTTPTransfer::~CAbstractHTTPTransfer() = default;

void CAbstractHTTPTransfer::Run(int action) {
  Action = action;
  ResponseText.clear();
  ContentLength = 0;
  Execute();
}

void CAbstractHTTPTransfer::AddResponseHeader(const std::string& name, const std::string& value) {
  responseHeaders_->Add(name + "=" + value);
  if (SameText(name, "Content-Length")) ContentLength = ToInteger(value);
  if (OnHeader) OnHeader(this, name, value);
}

bool CAbstractHTTPTransfer::ReceiveData(std::int64_t bytes, const std::string& text) {
  ResponseText += text;
  if (ContentLength > 0 && ContentLength >= bytes) {
    // Progress counts in 32 bits: large bodies are reported in KiB.
    const int shift = ContentLength > 0x7FFFFFFF ? 10 : 0;
    ShowProgress(std::int32_t(bytes >> shift), std::int32_t(ContentLength >> shift));
  }
  return OnTransfer ? OnTransfer(this, bytes, text) : true;
}

bool CAbstractHTTPTransfer::HasError() const {
  std::string upper(ResponseText);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return upper.find("HTTP ERROR") != std::string::npos;
}

void CAbstractFTPTransfer::CheckCanExecute() {
  CExecutableComponent::CheckCanExecute();
  if (IsBusy()) throw fw6::CExecuteException(fw6::res::SSystemBusy);
}

std::string CAbstractFTPTransfer::InCurrentFolder(const std::string& name) const {
  if (name.empty() || name.compare(0, PathSeparator.size(), PathSeparator) == 0) return name;
  const bool ends = CurrentFolder.size() >= PathSeparator.size() &&
                    CurrentFolder.compare(CurrentFolder.size() - PathSeparator.size(), PathSeparator.size(), PathSeparator) == 0;
  return CurrentFolder + (ends ? "" : PathSeparator) + name;
}

void CAbstractFTPTransfer::Run(int action) {
  const std::string folder = RemoteFolder, file = RemoteFile;
  struct Restore {
    CAbstractFTPTransfer& self;
    const std::string &folder, &file;
    ~Restore() {
      self.RemoteFolder = folder;
      self.RemoteFile = file;
    }
  } restore{*this, folder, file};
  if (action == faLogon || action == faLogoff) {
    Action = action;
    Execute();
    Connected = action == faLogon;
  } else if (action >= faFirstFileAction && action <= faLastFileAction) {
    if (action == 7 || action == 8) RemoteFile.clear();
    RemoteFolder = InCurrentFolder(RemoteFolder);
    RemoteFile = InCurrentFolder(RemoteFile);
    RemoteFile2 = InCurrentFolder(RemoteFile2);
    Action = action;
    Execute();
  } else {
    throw fw6::CUnsupportedOperationException(this, "Run(" + std::to_string(action) + ")");
  }
  if (WaitForCompletion) WaitWhileBusy();
}

void CAbstractFTPTransfer::WaitWhileBusy() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Timeout);
  while (IsBusy()) {
    if (std::chrono::steady_clock::now() >= end) throw fw6::CExecuteException("Time out: the transfer is still busy.");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void CAbstractFTPTransfer::AddFolderEntry(const std::string& entry) {
  if (entry == "." || entry == "..") return;
  if (OnFolderEntry) OnFolderEntry(this, entry);
}

}  // namespace rumbo
