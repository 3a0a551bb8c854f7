// The message box form of both framework generations: a multi-line text laid
// out by the form itself, "#" links written into the lines, six button sets
// and the check box that lets the user suppress the message. The view builds
// the controls on a generation's form and lays them out before each showing;
// control names, button size and the link controls are the generation's.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QSize>

class QCheckBox;
class QLabel;
class QWidget;

namespace vcl {

class TButton;
class TCustomLinkLabel;
class TForm;

struct TMessageNames {
  const char* iconPanel;
  const char* icon;
  const char* messagePanel;
  const char* checkPanel;
  const char* checkBox;
  const char* buttonPanel;
  const char* copy;  // the pop-up menu's Copy item
  // OK, Cancel, Yes, No, Yes to All, No to All, Retry, Skip, Skip All.
  std::array<const char*, 9> buttons;
};


struct TMessageSettings {
  TMessageNames names;
  // Every button's size; an empty size keeps each button's natural size.
  QSize buttonSize;
  // Makes a line's link control: a mail link when email.
  std::function<TCustomLinkLabel*(QWidget* parent, bool email)> newLink;
};

class TMessageView : public QObject {
 public:
  TMessageView(TForm& form, TMessageSettings settings);
  ~TMessageView() override;

  std::vector<std::string> Lines;
  std::uint8_t Buttons = 0;
  // Bits 1, 2, 4, 8 pick the icon (the lowest wins); 16 shows the check box.
  std::uint8_t Options = 1;

  // The lines of text, split as a string list takes it: CR, LF and CR LF
  // break; no line for an empty text and none after a final break.
  void SetText(const std::string& text);
  // The icon of the last showing (0..3), -1 for none.
  int IconIndex() const { return iconIndex_; }
  // False once the user has ticked the check box.
  bool ShowAgain() const;
  // Puts the lines, joined by line breaks, on the clipboard.
  void Copy();
  // Sizes the form and places the lines and buttons; runs before each showing.
  void LayOut();

  static constexpr int IconPanelWidth = 64, ButtonPanelHeight = 46, CheckPanelHeight = 33;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOutLines(int lineHeight);
  void LayOutButtons();
  QSize ButtonSize(const TButton& button) const;

  TForm& form_;
  TMessageSettings settings_;
  QWidget* iconPanel_;
  QLabel* icon_;
  QWidget* messagePanel_;
  QWidget* checkPanel_;
  QCheckBox* dontShowAgain_;
  QWidget* buttonPanel_;
  std::vector<TButton*> buttons_;  // the nine, in design order
  int iconIndex_ = -1;
};

}  // namespace vcl
