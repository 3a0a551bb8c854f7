// The VCL controls and forms as the run time sees them: Qt-free interfaces
// that the widget layer (platform/vcl) implements, so that control routines
// and form protocols are written once above it.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace delphi {

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_F1 = 0x70;

class IControlHost {
 public:
  virtual void SetLeft(int value) = 0;
  virtual void SetTop(int value) = 0;
  virtual void SetWidth(int value) = 0;
  virtual void SetHeight(int value) = 0;
  virtual bool Showing() const = 0;
  virtual bool CanFocus() const = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  virtual void SetCursor(int cursor) = 0;
  // The children of a windowed control; empty for others.
  virtual std::vector<IControlHost*> Children() const = 0;

 protected:
  ~IControlHost() = default;
};

// A page of a page control.
class ITabSheetHost {
 public:
  virtual void Activate() = 0;  // becomes the active page

 protected:
  ~ITabSheetHost() = default;
};

// A push button or a bit button (a button of a kind with a glyph).
class IButtonHost : public virtual IControlHost {
 public:
  virtual int ModalResult() const = 0;
  virtual bool IsBitButton() const = 0;
  virtual TBitBtnKind Kind() const = 0;
  virtual bool HasClickHandler() const = 0;
  virtual void SetClickHandler(std::function<void()> handler) = 0;
  // Loads the glyph from the program's bitmap resource; false when it fails.
  virtual bool LoadGlyph(const std::string& resourceName) = 0;

 protected:
  ~IButtonHost() = default;
};

class IActionHost {
 public:
  virtual std::string Name() const = 0;
  virtual bool HasExecuteHandler() const = 0;
  virtual void SetExecuteHandler(std::function<void()> handler) = 0;

 protected:
  ~IActionHost() = default;
};

// Measures text on a canvas.
class ICanvasHost {
 public:
  virtual int TextWidth(const std::string& text) const = 0;

 protected:
  ~ICanvasHost() = default;
};

class IFormHost : public virtual IControlHost {
 public:
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string ClassName() const = 0;
  virtual void SetKeyPreview(bool on) = 0;
  // The form's components, in creation order.
  virtual std::vector<IButtonHost*> Buttons() const = 0;
  // The actions of every action list of the form.
  virtual std::vector<IActionHost*> Actions() const = 0;

  // The handlers the form calls; a form component chains to the ones it replaces.
  virtual std::function<void()> ShowHandler() const = 0;
  virtual void SetShowHandler(std::function<void()> handler) = 0;
  virtual std::function<void()> HideHandler() const = 0;
  virtual void SetHideHandler(std::function<void()> handler) = 0;
  virtual std::function<void(int key)> KeyDownHandler() const = 0;
  virtual void SetKeyDownHandler(std::function<void(int key)> handler) = 0;

  virtual int ModalResult() const = 0;
  virtual void SetModalResult(int result) = 0;
  virtual bool IsModal() const = 0;        // shown with ShowModal
  virtual bool InShowingPhase() const = 0;  // still becoming visible
  virtual int ShowModal() = 0;
  virtual void CenterOnOwner() = 0;
  virtual void ProcessMessages() = 0;
  // A repeating timer on the form's thread; StopTimer ends it.
  virtual void StartTimer(int milliseconds, std::function<void()> tick) = 0;
  virtual void StopTimer() = 0;

 protected:
  ~IFormHost() = default;
};

}  // namespace delphi
