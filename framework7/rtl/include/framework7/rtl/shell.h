// Special folders and starting documents, programs and web addresses through
// the shell.
#pragma once
#include <string>

#include "framework7/rtl/system.h"

namespace fw7 {

class IShellServiceListener : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{5A1E7C20-3B4D-4E61-9F2A-7C8D9E0F1A2B}");
  // May change a file name that does not exist into one that does.
  virtual bool ResolveFile(std::string& fileName) = 0;

 protected:
  ~IShellServiceListener() = default;
};

// A listener that is in the shell service's list while it lives.
class CAbstractShellServiceListener : public CInterfacedObject, public virtual IShellServiceListener {
  FW7_CLASS(CAbstractShellServiceListener, CInterfacedObject)

 public:
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void* FindInterface(const TGUID& iid) override;
};

class CWinShellService {
 public:
  // The folder of a CSIDL number, or defaultValue when the shell does not know it.
  static std::string GetFolderPath(int csidl, const std::string& defaultValue = {});
};

class CShellService {
 public:
  // The browser the machine names for web addresses; empty when none is installed.
  static std::string GetBrowserPath();
  static void AddListener(IShellServiceListener* listener);
  static void RemoveListener(IShellServiceListener* listener);
  static void ResolveFile(std::string& fileName);
  // Trimmed; an ".exe" resolved first; quoted once when it holds a blank.
  static std::string PrepareFileName(const std::string& text);
  // The shell's result code; see Succeeded.
  static int Execute(const std::string& fileName, const std::string& parameters = {}, const std::string& verb = {},
                     bool hidden = false);
  static bool Succeeded(int code) { return code > 32; }
  // The identifier of the registered window message "CWM_BROADCAST".
  static unsigned BroadcastMessage();
};

}  // namespace fw7
