// The label that looks and acts like a link, shared by the link controls of
// both framework generations: link colour, hand cursor, underlined while
// enabled, a caption too wide for the control broken after its slashes, and
// a left click that activates it. What a click opens is each generation's.
#pragma once
#include <string>
#include <vector>

#include <QLabel>

namespace vcl {

class TCustomLinkLabel : public QLabel {
 public:
  explicit TCustomLinkLabel(QWidget* parent);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // The caption's lines as drawn: broken after slashes when it is too wide.
  std::vector<std::string> DrawnLines() const;

  // Hands a normalised link to the shell's "open" when the link rules let it
  // through; false when nothing was opened.
  static bool OpenInShell(const std::string& link);

 protected:
  // A left click released over the control (inside the exception guard).
  virtual void Clicked() = 0;
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace vcl
