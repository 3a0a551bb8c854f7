// The abstract web transfers (unit KuWebClasses): HTTP and FTP as executable
// components whose transport is chosen by registration in the object
// manager, so callers create them by abstract class.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework6/rtl/execution.h"
#include "framework6/rtl/string_list.h"

namespace rumbo {

class CAbstractHTTPTransfer : public fw6::CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CAbstractHTTPTransfer, fw6::CExecutableComponent)

 public:
  enum TAction : int { haGet = 1, haPost = 2, haPut = 3, haHead = 4 };
  enum TFirewallType : int { fwNone = 0, fwTunnel = 1, fwSocks4 = 2, fwSocks5 = 3 };

  explicit CAbstractHTTPTransfer(fw6::TComponent* owner);
  ~CAbstractHTTPTransfer() override;

  // Settings.
  int Action = 0;
  std::string URL;
  bool Secure = false;
  std::string User, Password;
  std::string ProxyServer;
  int ProxyPort = 80;
  std::string ProxyUser, ProxyPassword;
  int FirewallType = fwNone;
  std::string FirewallHost;
  int FirewallPort = 0;
  std::string FirewallUser, FirewallPassword;
  std::string ContentType = "application/x-www-form-urlencoded";
  std::string PostData;  // sent with POST only
  std::string HttpVersion = "Http/1.0";
  std::string UserAgent = "MOSS";
  std::string AcceptTypes;
  std::string OtherHeaders;  // further request header lines, CR LF separated
  fw6::TStrings& HeaderLines() const { return *headerLines_; }  // extra "Name: value" lines
  int Timeout = 0;           // seconds for the whole transfer; 0 = the component's default
  bool FollowRedirects = true;
  std::string LocalFile;     // the body is written there
  std::string AttachedFile;  // the body of a PUT
  // The most bytes of body accepted (0: no cap); a larger reply fails.
  std::int64_t MaxContentLength = 0;

  // Results.
  fw6::TStrings& ResponseHeaders() const { return *responseHeaders_; }  // "name=value" lines
  std::string ResponseText;  // everything received as text, appended
  std::int64_t ContentLength = 0;
  std::string StatusLine;

  std::function<void(CAbstractHTTPTransfer*, const std::string& name, const std::string& value)> OnHeader;
  // Answers whether the transfer goes on.
  std::function<bool(CAbstractHTTPTransfer*, std::int64_t bytes, const std::string& text)> OnTransfer;
  // Called again and again while the transfer runs: a host with windows
  // processes their messages there, so an abort takes effect.
  std::function<void()> OnWait;

  // Sets the action, clears the response text and length, and executes.
  virtual void Run(int action);
  // Appends "name=value" to the header lines; "Content-Length" sets the length.
  virtual void AddResponseHeader(const std::string& name, const std::string& value);
  // Appends the text, reports progress against the length, fires the
  // transfer event; false stops the transfer.
  virtual bool ReceiveData(std::int64_t bytes, const std::string& text);
  // The response text holds "HTTP Error" (case ignored).
  bool HasError() const;

 private:
  fw6::TOwned<fw6::CStringList> headerLines_;
  fw6::TOwned<fw6::CStringList> responseHeaders_;
};

class CAbstractFTPTransfer : public fw6::CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CAbstractFTPTransfer, fw6::CExecutableComponent)

 public:
  // 3 to 11 are the file and folder actions of an implementation; 7 and 8
  // act on folders and clear the remote file first.
  enum TAction : int { faLogon = 1, faLogoff = 2, faFirstFileAction = 3, faLastFileAction = 11 };

  explicit CAbstractFTPTransfer(fw6::TComponent* owner) : CExecutableComponent(owner) {}

  int Action = 0;
  bool Connected = false;
  bool WaitForCompletion = true;
  std::string PathSeparator = "/";
  std::string Host;
  int Port = 21;
  std::string User, Password, Account;
  std::string CurrentFolder = "/";
  std::string RemoteFolder, RemoteFile, RemoteFile2;
  std::string LocalFile;
  int Timeout = 60;  // seconds a busy transfer is waited for

  std::function<void(CAbstractFTPTransfer*, std::int64_t bytes)> OnTransferProgress;
  std::function<void(CAbstractFTPTransfer*, const std::string& entry)> OnFolderEntry;

  // Logs on or off, or runs a file action on the names joined to the
  // current folder (they are put back afterwards); then waits while busy.
  // CUnsupportedOperationException for any other action.
  virtual void Run(int action);
  // "System is busy." while a transfer is under way.
  void CheckCanExecute() override;
  // Whether the transport is still transferring; none is here.
  virtual bool IsBusy() const { return false; }
  // Fires the folder-entry event, skipping "." and "..".
  virtual void AddFolderEntry(const std::string& entry);

 private:
  std::string InCurrentFolder(const std::string& name) const;
  void WaitWhileBusy();
};

}  // namespace rumbo
