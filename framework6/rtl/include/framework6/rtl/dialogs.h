// The dialog abstraction and the dialogs facade (unit KuDialogs). Framework-6
// code never names a dialog form: it asks the object manager for an
// interface by identifier, and the dialog registration binds each identifier
// to a dialog class. CDialogs shows the common dialogs in one call each.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework6/rtl/execution.h"
#include "framework6/rtl/file_utils.h"
#include "framework6/rtl/object.h"

namespace fw6 {

class IDialog : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C72-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetBounds(int left, int top, int width, int height) = 0;

 protected:
  ~IDialog() = default;
};

// Message-box option bits; the lowest set icon bit picks the icon.
enum TMessageBoxOption : int {
  mboInformation = 1,
  mboConfirmation = 2,
  mboError = 4,
  mboWarning = 8,
  mboShowAgain = 16,  // shows the do-not-show-again box
};
enum TMessageBoxButtons : int { mbbOk = 0, mbbYesNo = 2, mbbYesNoCancel = 3 };
inline constexpr int mrYes = 6;

class IMessageBox : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C73-0FC5-11D4-B7D0-00105A20EB56}");
  virtual int GetOptions() = 0;
  virtual void SetOptions(int options) = 0;
  virtual int GetButtons() = 0;
  virtual void SetButtons(int buttons) = 0;
  virtual bool GetShowAgain() = 0;
  // The modal result.
  virtual int Show(const std::string& text) = 0;

 protected:
  ~IMessageBox() = default;
};

class IAsyncMessageBox : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C74-0FC5-11D4-B7D0-00105A20EB56}");
  virtual void Show(const std::string& text) = 0;
  virtual void Hide() = 0;

 protected:
  ~IAsyncMessageBox() = default;
};

// The common half of the open and save dialogs.
class IBrowseFileDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7C-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::string GetDefaultExt() = 0;
  virtual void SetDefaultExt(const std::string& ext) = 0;
  virtual CFileFilter* GetFilter() = 0;
  virtual int GetFilterIndex() = 0;  // counted from 0
  virtual void SetFilterIndex(int index) = 0;
  virtual std::string GetInitialDir() = 0;
  virtual void SetInitialDir(const std::string& folder) = 0;
  virtual std::string GetFileName() = 0;
  virtual void SetFileName(const std::string& fileName) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IBrowseFileDialog() = default;
};

class IOpenFileDialog : public virtual IBrowseFileDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7D-0FC5-11D4-B7D0-00105A20EB56}");
  // Bits: several files, path must exist, file must exist, keep the current folder, resizable.
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  // The chosen files (several with option bit 0).
  virtual TStrings* GetFiles() = 0;

 protected:
  ~IOpenFileDialog() = default;
};

class ISaveFileDialog : public virtual IBrowseFileDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7E-0FC5-11D4-B7D0-00105A20EB56}");
  // Bits: ask before overwriting, hide the read-only box, keep the current folder, resizable.
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;

 protected:
  ~ISaveFileDialog() = default;
};

class IPrintDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7F-0FC5-11D4-B7D0-00105A20EB56}");
  // Bits: print to file, page numbers, selection.
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  // Pages are counted from 0 here.
  virtual int GetMinPage() = 0;
  virtual void SetMinPage(int page) = 0;
  virtual int GetMaxPage() = 0;
  virtual void SetMaxPage(int page) = 0;
  // 0 all pages, 1 selection, 2 page numbers.
  virtual int GetPrintRange() = 0;
  virtual void SetPrintRange(int range) = 0;
  virtual int GetFromPage() = 0;
  virtual void SetFromPage(int page) = 0;
  virtual int GetToPage() = 0;
  virtual void SetToPage(int page) = 0;
  virtual bool GetPrintToFile() = 0;
  virtual void SetPrintToFile(bool toFile) = 0;
  virtual int GetCopies() = 0;
  virtual void SetCopies(int copies) = 0;
  virtual bool GetCollate() = 0;
  virtual void SetCollate(bool collate) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IPrintDialog() = default;
};

class IBrowseFolderDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{11697522-1092-11D4-B7D1-00105A20EB56}");
  virtual std::uint8_t GetRootFolder() = 0;
  virtual void SetRootFolder(std::uint8_t root) = 0;
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  virtual std::string GetPrompt() = 0;
  virtual void SetPrompt(const std::string& prompt) = 0;
  virtual std::string GetFolder() = 0;
  virtual void SetFolder(const std::string& folder) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IBrowseFolderDialog() = default;
};

class IAboutDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C80-0FC5-11D4-B7D0-00105A20EB56}");
  virtual void Execute() = 0;

 protected:
  ~IAboutDialog() = default;
};

class ITextPrintDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C86-0FC5-11D4-B7D0-00105A20EB56}");
  virtual void SetMode(int mode) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void Print() = 0;
  virtual void Preview() = 0;

 protected:
  ~ITextPrintDialog() = default;
};

// The progress dialog that runs an executable component.
class IExecuteDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C87-0FC5-11D4-B7D0-00105A20EB56}");
  // The behaviour set: 1 run on show, 2 cannot stop, 4 keep the old output, 8 close when done.
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  virtual TStrings* GetOutput() = 0;
  // Shows the dialog running component; the component's final state.
  virtual TExecuteState Execute(CExecutableComponent* component) = 0;

 protected:
  ~IExecuteDialog() = default;
};

// What a caller hands the password dialog: a labelled choice shown beside
// the password (the label is the caption) ...
class IOptionList : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{FE7467B1-89CF-11D4-B806-00105A20EB56}");
  virtual TStrings* GetItems() = 0;
  virtual int GetItemIndex() = 0;
  virtual void SetItemIndex(int index) = 0;

 protected:
  ~IOptionList() = default;
};

// ... and what runs when the user asks for help with a forgotten password.
class IForgetPassword : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{6B7899F1-8103-11D4-B805-00105A20EB56}");
  virtual void ForgetPassword() = 0;

 protected:
  ~IForgetPassword() = default;
};

// The HTML viewer: an address, a file or HTML lines, shown in that order of
// preference. Options bit 0 hides its tool bar.
class IHTMLViewerDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C8A-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::string GetURL() = 0;
  virtual void SetURL(const std::string& url) = 0;
  virtual std::string GetFileName() = 0;
  virtual void SetFileName(const std::string& fileName) = 0;
  virtual TStrings* GetLines() = 0;
  virtual int GetOptions() = 0;
  virtual void SetOptions(int options) = 0;
  // The modal result.
  virtual int Execute() = 0;

 protected:
  ~IHTMLViewerDialog() = default;
};

// The base of the dialog classes: reference counted, so it lives as long as
// the interface reference the object manager handed out.
class CAbstractDialog : public CInterfacedComponent, public virtual IDialog {
  DELPHI_CLASS(CAbstractDialog, CInterfacedComponent)

 public:
  using CInterfacedComponent::CInterfacedComponent;
  void* FindInterface(const TGUID& iid) override;
  // CUnsupportedOperationException for "SetBounds()".
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  bool IsRefCounted() const override { return true; }
};

class CDialogs {
 public:
  // The title set, else the product name of the module's version record.
  static std::string GetTitle();
  // Returns the previous title.
  static std::string SetTitle(const std::string& title);
  static TComponent* GetApplication();
  static TComponent* SetApplication(TComponent* application);

  // showAgain null: the do-not-show-again box is never shown.
  static int MessageBox(const std::string& text, const std::string& caption, bool* showAgain, int options,
                        int buttons);
  static int Message(const std::string& text, int buttons);
  // An error box captioned "Error".
  static void ShowMessage(const std::string& text);
  static void Warning(const std::string& text);
  // True only for Yes.
  static bool Confirm(const std::string& text);
  static int ConfirmWithCancel(const std::string& text);
  // The box is shown and handed over; the caller hides it.
  static void AsyncMessage(const std::string& text, const std::string& caption, IPtr<IAsyncMessageBox>& box);
  // The two lists must be as long as each other (an assertion, before any
  // dialog exists). filterIndex and fileName may be null.
  static bool SaveFile(const std::vector<std::string>& descriptions, int* filterIndex, const std::string& initialDir,
                       std::string* fileName, const std::string& defaultExt, const std::vector<std::string>& extensions);
  static void About();
  // True while a program binds ITextPrintDialog: without it, printing and
  // previewing text can only fail, and the forms do not offer them.
  static bool CanPrintText();
  // Raise CInterfaceNotSupportedException unless a program binds ITextPrintDialog.
  static void PrintText(const std::string& text, int mode, const std::string& caption);
  static void PreviewText(const std::string& text, const std::string& caption);
  // Runs component in the progress dialog, captioned caption (the title when
  // empty), with options added to the dialog's own and bit 0 (run on show);
  // output, when given, receives the dialog's output lines. The component's
  // final state.
  static TExecuteState Execute(CExecutableComponent* component, const std::string& caption = {},
                               TStrings* output = nullptr, std::uint8_t options = 0);
  // The text as an HTML document in the HTML viewer, without its tool bar.
  static void ShowHTML(const std::string& text);
  // A text without "<HTML>" (letter case ignored) inside an HTML and a BODY element.
  static std::string HtmlDocument(const std::string& text);

 protected:
  static bool DoSaveFile(const std::vector<std::string>& descriptions, int* filterIndex, const std::string& initialDir,
                         std::string* fileName, const std::string& defaultExt,
                         const std::vector<std::string>& extensions);

 private:
  static void SimpleBox(const std::string& text, const std::string& caption, int kind);
  template <class I>
  static IPtr<I> Create();
};

}  // namespace fw6
