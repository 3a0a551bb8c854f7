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
                     mrNo = 7, mrAll = 8;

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

}  // namespace fw7
