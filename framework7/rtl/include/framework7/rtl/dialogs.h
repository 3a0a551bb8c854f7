// The dialog base and the fronts that show every framework dialog: each asks
// the component factory for a dialog interface, sets it up, runs it and
// releases it, so no program names a dialog class.
#pragma once
#include <string>
#include <vector>

#include "framework7/rtl/classes.h"
#include "framework7/rtl/dialog_interfaces.h"

namespace fw7 {

// The base of all dialog components: counted, so a dialog lives as long as
// interface references to it.
class CAbstractDialog : public CInterfacedComponent, public virtual IDialog {
  FW7_CLASS(CAbstractDialog, CInterfacedComponent)

 public:
  explicit CAbstractDialog(TComponent* owner) : CInterfacedComponent(owner) {}
  bool IsRefCounted() const override { return true; }
  void* FindInterface(const TGUID& iid) override;
  // CNotImplementedException "<class>.SetBounds()" unless a dialog supports it.
  void SetBounds(int left, int top, int width, int height) override;
};

class CDialogBox {
 public:
  // The owner of every dialog the fronts create.
  static TComponent* GetApplication();
  static TComponent* SetApplication(TComponent* application);
  // The environment's title, computed once.
  static std::string GetDefaultCaption();
  static void ShowAbout();
  // Forgets the default caption (the unit's finalizer).
  static void Finalize();
};

class CMessageBox {
 public:
  // Without showAgain the suppress box is never shown.
  static int Show(const std::string& text, const std::string& caption, int buttons, int style,
                  bool* showAgain = nullptr);
  static int Information(const std::string& text, int buttons = message_box::ButtonsOk);
  static int ShowMessage(const std::string& text, const std::string& caption, int buttons = message_box::ButtonsOk);
  static void Error(const std::string& text, const std::string& caption = {});
  static void Warning(const std::string& text, const std::string& caption = {});
  // True only for Yes.
  static bool Confirm(const std::string& text, const std::string& caption = {});
  static int Ask(const std::string& text, const std::string& caption = {});
};

class CFileDialog {
 public:
  // Descriptions and extensions pair up (an assertion otherwise); fileName and
  // filterIndex, when given, go in and come back after a confirmed dialog.
  static bool SaveFile(const std::vector<std::string>& descriptions, const std::vector<std::string>& extensions,
                       const std::string& defaultExt, const std::string& initialDir, std::string* fileName = nullptr,
                       int* filterIndex = nullptr);
};

class CTextDialog {
 public:
  // True while a text print dialog is registered: without one, Print and
  // Preview can only fail, and the forms do not offer them.
  static bool CanPrint();
  static void Print(const std::string& text, int options, const std::string& caption = {});
  static void Preview(const std::string& text, const std::string& caption = {});
};

}  // namespace fw7
