// The shell service (units KuSystem and KuWinSystem): starting programs,
// opening documents and web addresses, writing mail; and the special-folder
// lookups the Windows file service uses.
#pragma once
#include <functional>
#include <string>

#include "framework6/rtl/object.h"

namespace fw6 {

class CAbstractShellService : public CComponent {
  DELPHI_COMPONENT_CLASS(CAbstractShellService, CComponent)

 public:
  using CComponent::CComponent;

  // True: the document was handled.
  std::function<bool(TObject* sender, const std::string& document, const std::string& parameters)> OnOpenDocument;

  // The file service's FindFile, else the "Applications" setting of the file's name.
  virtual bool FindApplication(std::string& fileName);
  virtual int ShellExecute(const std::string& fileName, const std::string& parameters, bool hidden,
                           const std::string& verb);
  virtual bool Succeeded(int result) { return result > 32; }
  // Raises CRuntimeException "Cannot execute file '%s'" and the system's text when it fails.
  virtual void ShellExecuteChecked(const std::string& fileName, const std::string& parameters, const std::string& verb);
  // Starts the program and waits for it: 0, or the system's error code.
  virtual int Execute(const std::string& exeName, const std::string& parameters, bool show);
  virtual bool OpenDocument(const std::string& document, const std::string& parameters, bool skipEvent);
  // The update program's form: the event is always offered the document first.
  bool OpenDocument(const std::string& document, const std::string& parameters) {
    return OpenDocument(document, parameters, false);
  }
  virtual bool SendMail(const std::string& address);
};

class CWinShellService : public CAbstractShellService {
  DELPHI_COMPONENT_CLASS(CWinShellService, CAbstractShellService)

 public:
  using CAbstractShellService::CAbstractShellService;

  // Both with a trailing separator.
  static std::string WindowsFolder();
  static std::string GetSpecialFolder(int csidl, const std::string& defaultValue);
  static std::string PersonalFolder(const std::string& defaultValue);

  // The number of the window message "CWM_BROADCAST" (registered at start-up).
  static unsigned BroadcastMessage();
};

}  // namespace fw6
