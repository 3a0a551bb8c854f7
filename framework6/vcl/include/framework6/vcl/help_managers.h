// Online help (units KuAppSystem, KuWinAppSystem, KuAppForms): the help
// manager family. CWinHelpManager serves HTML Help files and falls back to
// WinHelp; CCustomAppHelpManager looks help contexts up by class name.
#pragma once
#include <cstdint>
#include <utility>

#include "framework6/rtl/object.h"
#include "framework6/rtl/properties.h"

namespace fw6 {

// The help-context interface a component may implement to adjust its context.
class IHelpContext : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{A5DFCF62-7072-11D4-B801-00105A20EB56}");
  virtual int GetHelpContext(int context) = 0;

 protected:
  ~IHelpContext() = default;
};

// A wizard form's position, which adds to its help context.
class IWizardPosition {
 public:
  virtual int CurrentPageIndex() const = 0;

 protected:
  ~IWizardPosition() = default;
};

class CAbstractHelpManager : public CComponent {
  DELPHI_COMPONENT_CLASS(CAbstractHelpManager, CComponent)

 public:
  using CComponent::CComponent;
  virtual int GetHelpContext(TComponent* /*component*/) { return 0; }
  // Help for a context (0: the help file's contents); true when shown.
  virtual bool ShowHelp(int /*context*/) { return false; }
  // An application help handler: command 1 is a help-context request.
  virtual bool HandleHelpCommand(std::uint16_t command, int data, bool& callHelp);
  virtual void HelpOnHelp() {}

  // The "TestMode" value of section "Help" of the system settings.
  bool TestMode();
  void ShowFormHelp(TComponent* form);

  // Where section "Help" is read: the system settings (the file beside the
  // program) unless another store is set; the store is not owned.
  IPtr<IProperties> SystemSettings();
  void SetSystemSettings(IPtr<IProperties> settings) { systemSettings_ = std::move(settings); }

 private:
  IPtr<IProperties> systemSettings_;
};

class CWinHelpManager : public CAbstractHelpManager {
  DELPHI_COMPONENT_CLASS(CWinHelpManager, CAbstractHelpManager)

 public:
  using CAbstractHelpManager::CAbstractHelpManager;
  // The component's help context when it is a windowed control, else 0.
  int GetHelpContext(TComponent* component) override;
  // HTML Help (.chm), then WinHelp (.hlp); in test mode a missing topic is
  // reported, otherwise a missing help file is.
  bool ShowHelp(int context) override;
  void HelpOnHelp() override;

  // The application's current help file (set when help was shown).
  static const std::string& ApplicationHelpFile();
  static void SetApplicationHelpFile(const std::string& fileName);

 protected:
  // The "FileName" setting of section "Help", else the application's help
  // file, else the application context's.
  std::string HelpFileName();
};

class CCustomAppHelpManager : public CWinHelpManager {
  DELPHI_COMPONENT_CLASS(CCustomAppHelpManager, CWinHelpManager)

 public:
  explicit CCustomAppHelpManager(TComponent* owner);
  void AfterConstruction() override;
  // The list's context of the class name, adjusted by the component itself,
  // by a wizard's page or by the active page of its page control.
  int GetHelpContext(TComponent* component) override;
  // "ClassName=Context" lines, sorted.
  TStringList* HelpContexts() const { return contexts_.get(); }

 protected:
  // A program's subclass fills the list.
  virtual void LoadHelpContexts(TStrings& /*list*/) {}

 private:
  TOwned<TStringList> contexts_;
};

}  // namespace fw6
