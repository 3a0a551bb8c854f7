// The dialog interfaces the fronts ask the component factory for. Both
// framework generations register their dialog classes under these identifiers.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/object.h"
#include "framework7/rtl/platform_rtl.h"

namespace delphi {
class TStrings;
}

namespace fw7 {

class CFileFilter;
class CExecutableComponent;

// Message-box styles and buttons.
namespace message_box {
inline constexpr int Information = 1;
inline constexpr int Confirmation = 2;
inline constexpr int Error = 4;
inline constexpr int Warning = 8;
inline constexpr int ShowAgainCheck = 16;
inline constexpr int ButtonsOk = 0;
inline constexpr int ButtonsYesNo = 2;
inline constexpr int ButtonsYesNoCancel = 3;
}  // namespace message_box

// Modal results.
inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                     mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrIgnoreAll = 11;

// The range check of a number field (unit KuDefs).
enum class TCheckRange { chkNone = 0, chkMin = 1, chkMax = 2, chkMinMax = 3 };
enum class TEditValue { edvInteger = 0, edvFloat = 1 };

class IDialog : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C72-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetBounds(int left, int top, int width, int height) = 0;

 protected:
  ~IDialog() = default;
};

class IMessageBox : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C73-0FC5-11D4-B7D0-00105A20EB56}");
  virtual int GetStyle() = 0;
  virtual void SetStyle(int style) = 0;
  virtual int GetButtons() = 0;
  virtual void SetButtons(int buttons) = 0;
  // True unless the user ticked the box that suppresses the message.
  virtual bool GetShowAgain() = 0;
  virtual int Execute(const std::string& text) = 0;

 protected:
  ~IMessageBox() = default;
};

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

class ISaveFileDialog : public virtual IBrowseFileDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7E-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;

 protected:
  ~ISaveFileDialog() = default;
};

class IAboutDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C80-0FC5-11D4-B7D0-00105A20EB56}");
  virtual int Execute() = 0;

 protected:
  ~IAboutDialog() = default;
};

class ITextPrintDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C86-0FC5-11D4-B7D0-00105A20EB56}");
  virtual void SetOptions(int options) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void Print() = 0;
  virtual void Preview() = 0;

 protected:
  ~ITextPrintDialog() = default;
};

class IAsyncMessageBox : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C74-0FC5-11D4-B7D0-00105A20EB56}");
  // Shows the text without waiting; the program's other windows stay disabled until Close.
  virtual void Show(const std::string& text) = 0;
  virtual void Close() = 0;

 protected:
  ~IAsyncMessageBox() = default;
};

class IAlertBox : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C75-0FC5-11D4-B7D0-00105A20EB56}");
  // The warning icon when true (the default), else the error icon.
  virtual bool GetWarning() = 0;
  virtual void SetWarning(bool warning) = 0;
  virtual int Show(const std::string& text) = 0;

 protected:
  ~IAlertBox() = default;
};

class ITypingConfirmBox : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{98D55B55-0128-4FB2-BFC3-B99A50A38F03}");
  // True only when the user typed word (in any letter case) and confirmed.
  virtual bool Execute(const std::string& message, const std::string& word) = 0;

 protected:
  ~ITypingConfirmBox() = default;
};

// The typed access to one field of the input dialog.
class IInputEdit : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C76-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& text) = 0;

 protected:
  ~IInputEdit() = default;
};

class IAlphaInputEdit : public virtual IInputEdit {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C77-0FC5-11D4-B7D0-00105A20EB56}");

 protected:
  ~IAlphaInputEdit() = default;
};

class INumberInputEdit : public virtual IInputEdit {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C78-0FC5-11D4-B7D0-00105A20EB56}");
  virtual TCheckRange GetCheckRange() = 0;
  virtual void SetCheckRange(TCheckRange check) = 0;
  virtual TEditValue GetValueType() = 0;
  virtual void SetValueType(TEditValue type) = 0;
  virtual double GetMinValue() = 0;
  virtual void SetMinValue(double value) = 0;
  virtual double GetMaxValue() = 0;
  virtual void SetMaxValue(double value) = 0;
  virtual double GetIncrement() = 0;
  virtual void SetIncrement(double value) = 0;
  virtual int GetDecimals() = 0;
  virtual void SetDecimals(int decimals) = 0;
  virtual std::string GetRangeHint() = 0;
  virtual double GetValue() = 0;
  virtual void SetValue(double value) = 0;

 protected:
  ~INumberInputEdit() = default;
};

class IMaskInputEdit : public virtual IInputEdit {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C79-0FC5-11D4-B7D0-00105A20EB56}");
  // 0 mask unchanged, 1 date, 2 month and year, 3 time, 4 short time, 5 telephone.
  virtual std::uint8_t GetMaskKind() = 0;
  virtual void SetMaskKind(std::uint8_t kind) = 0;
  virtual std::string GetEditMask() = 0;
  virtual void SetEditMask(const std::string& mask) = 0;

 protected:
  ~IMaskInputEdit() = default;
};

class IMetricInputEdit : public virtual IInputEdit {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7A-0FC5-11D4-B7D0-00105A20EB56}");
  // The unit of the measurement system (TMeasurement as a number).
  virtual int GetMeasurement() = 0;
  virtual void SetMeasurement(int measurement) = 0;
  virtual TCheckRange GetCheckRange() = 0;
  virtual void SetCheckRange(TCheckRange check) = 0;
  virtual std::int32_t GetMinValue() = 0;
  virtual void SetMinValue(std::int32_t value) = 0;
  virtual std::int32_t GetMaxValue() = 0;
  virtual void SetMaxValue(std::int32_t value) = 0;
  virtual std::string GetRangeHint() = 0;
  // In the measurement system's base unit.
  virtual std::int32_t GetValue() = 0;
  virtual void SetValue(std::int32_t value) = 0;

 protected:
  ~IMetricInputEdit() = default;
};

class IInputDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7B-0FC5-11D4-B7D0-00105A20EB56}");
  // 0 text, 1 number, 2 masked, 3 measurement.
  virtual std::uint8_t GetInputType() = 0;
  virtual void SetInputType(std::uint8_t type) = 0;
  // Bit 0 shows the prompt, bit 1 the buttons (with a single field only).
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  virtual int GetCount() = 0;
  virtual void SetCount(int count) = 0;
  virtual std::string GetPrompt(int index) = 0;
  virtual void SetPrompt(int index, const std::string& text) = 0;
  virtual IPtr<IInputEdit> GetInputEdit(int index) = 0;
  virtual std::string GetValue(int index) = 0;
  virtual void SetValue(int index, const std::string& text) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IInputDialog() = default;
};

class IComboInputDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{2F3A3211-7843-11D4-B803-00105A20EB56}");
  virtual std::string GetPrompt() = 0;
  virtual void SetPrompt(const std::string& text) = 0;
  virtual TStrings* GetItems() = 0;
  virtual bool GetListOnly() = 0;
  virtual void SetListOnly(bool listOnly) = 0;
  virtual std::string GetValue() = 0;
  virtual void SetValue(const std::string& value) = 0;
  virtual bool GetSecondVisible() = 0;
  virtual void SetSecondVisible(bool visible) = 0;
  virtual std::string GetPrompt2() = 0;
  virtual void SetPrompt2(const std::string& text) = 0;
  virtual std::string GetValue2() = 0;
  virtual void SetValue2(const std::string& value) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IComboInputDialog() = default;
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

class IOpenFileDialog : public virtual IBrowseFileDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7D-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  // The chosen files (several with option bit 0).
  virtual TStrings* GetFiles() = 0;

 protected:
  ~IOpenFileDialog() = default;
};

class IPrintDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C7F-0FC5-11D4-B7D0-00105A20EB56}");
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

class IRadioSelectDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C82-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::string GetPrompt() = 0;
  virtual void SetPrompt(const std::string& prompt) = 0;
  virtual TStrings* GetItems() = 0;
  virtual int GetItemIndex() = 0;
  virtual void SetItemIndex(int index) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IRadioSelectDialog() = default;
};

// The radio-select dialog's operations, then multiple selection.
class IListSelectDialog : public virtual IRadioSelectDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C83-0FC5-11D4-B7D0-00105A20EB56}");
  virtual bool GetMultiSelect() = 0;
  virtual void SetMultiSelect(bool multiSelect) = 0;
  // The texts of the selected items in list order; the list belongs to the dialog.
  virtual TStrings* GetSelectedItems() = 0;

 protected:
  ~IListSelectDialog() = default;
};

// Run when the user asks for help with a forgotten password.
class IForgetPassword : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{6B7899F1-8103-11D4-B805-00105A20EB56}");
  virtual void ForgetPassword() = 0;

 protected:
  ~IForgetPassword() = default;
};

// A labelled choice the password dialog offers beside the password.
class IOptionList : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{FE7467B1-89CF-11D4-B806-00105A20EB56}");
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual TStrings* GetItems() = 0;
  virtual int GetItemIndex() = 0;
  virtual void SetItemIndex(int index) = 0;

 protected:
  ~IOptionList() = default;
};

class IPasswordDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C84-0FC5-11D4-B7D0-00105A20EB56}");
  // Bit 0 hides the user name, bit 1 checks the typed values on OK.
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  virtual char GetPasswordChar() = 0;
  virtual void SetPasswordChar(char c) = 0;
  // Read: the typed text. Write: the expected value (the user name also fills its field).
  virtual std::string GetUserName() = 0;
  virtual void SetUserName(const std::string& name) = 0;
  virtual std::string GetPassword() = 0;
  virtual void SetPassword(const std::string& password) = 0;
  virtual std::string GetPasswordHint() = 0;
  virtual void SetPasswordHint(const std::string& hint) = 0;
  virtual IPtr<IForgetPassword> GetForgetPassword() = 0;
  virtual void SetForgetPassword(IPtr<IForgetPassword> handler) = 0;
  virtual IPtr<IOptionList> GetOptionList() = 0;
  virtual void SetOptionList(IPtr<IOptionList> list) = 0;
  virtual bool Execute() = 0;

 protected:
  ~IPasswordDialog() = default;
};

class IExecuteDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C87-0FC5-11D4-B7D0-00105A20EB56}");
  // Bit 0 starts at once, 1 cannot be stopped, 2 keeps earlier output, 3 closes at the end.
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  virtual TStrings* GetOutput() = 0;
  // The component's result code.
  virtual int Execute(CExecutableComponent* component) = 0;

 protected:
  ~IExecuteDialog() = default;
};

class IExecuteDialog2 : public virtual IExecuteDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C88-0FC5-11D4-B7D0-00105A20EB56}");
  // The bold information line; setting it processes pending window messages.
  virtual std::string GetInfo() = 0;
  virtual void SetInfo(const std::string& info) = 0;

 protected:
  ~IExecuteDialog2() = default;
};

// A progress window the caller's own loop drives.
class IAsyncProgressBox : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C89-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::string GetStatus() = 0;
  virtual void SetStatus(const std::string& status) = 0;
  virtual int GetMin() = 0;
  virtual void SetMin(int value) = 0;
  virtual int GetMax() = 0;
  virtual void SetMax(int value) = 0;
  virtual int GetPosition() = 0;
  virtual void SetPosition(int value) = 0;
  virtual bool GetCancelDisabled() = 0;
  virtual void SetCancelDisabled(bool disabled) = 0;
  virtual bool GetCanceled() = 0;
  virtual void SetCanceled(bool canceled) = 0;
  // Shows the box on the first call; false once the user pressed Cancel.
  virtual bool Update(int position) = 0;
  virtual void Close() = 0;

 protected:
  ~IAsyncProgressBox() = default;
};

class ITextViewerDialog : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C85-0FC5-11D4-B7D0-00105A20EB56}");
  // Bit 0 allows opening files, bit 1 shows Save As, bit 2 makes the text read-only.
  virtual std::uint8_t GetOptions() = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  virtual TStrings* GetLines() = 0;
  virtual void SetLines(TStrings* lines) = 0;
  virtual bool Execute() = 0;

 protected:
  ~ITextViewerDialog() = default;
};

}  // namespace fw7
