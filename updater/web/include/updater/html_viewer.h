// The HTML viewer (unit KuFHtmlViewer2): a dialog form around the update
// program's browser control that shows an address, a file or HTML lines, and
// the two dialogs reachable by interface identifier.
#pragma once
#include <string>

#include "framework6/rtl/dialogs.h"
#include "framework6/rtl/string_list.h"
#include "framework6/vcl/vcl_dialogs.h"
#include "updater/ku_web_browser.h"

class QToolBar;

namespace vcl {
class TAction;
}

namespace rumbo {

class IHTMLPrintPreviewDialog : public virtual fw6::IDialog {
 public:
  static constexpr fw6::TGUID IID = fw6::GuidOf("{23A54630-9FD0-4AFE-81A8-D4B39BBEBF14}");
  // The document's title: the built-in viewer's caption when not empty.
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string GetFileName() = 0;
  virtual void SetFileName(const std::string& fileName) = 0;
  virtual fw6::TStrings* GetLines() = 0;
  virtual void Execute() = 0;

 protected:
  ~IHTMLPrintPreviewDialog() = default;
};

class THtmlViewerForm2 : public fw6::CDialog {
  DELPHI_CLASS(THtmlViewerForm2, fw6::CDialog)

 public:
  explicit THtmlViewerForm2(fw6::TComponent* owner);
  ~THtmlViewerForm2() override;

  std::string URL;
  std::string FileName;
  fw6::TStrings& Lines() { return *lines_; }
  // Bit 0 hides the tool bar.
  int GetOptions() const { return options_; }
  void SetOptions(int options);

  KuWebBrowser& WebBrowser() const { return *browser_; }
  vcl::TAction* Action(const char* name) const;
  // Enables each action for what is shown now.
  void UpdateActions();
  // The address, else the existing file, else the lines as HTML text.
  void ShowContent();
  // Asks for a name and copies the shown file or saves the lines there.
  bool SaveAs();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  KuWebBrowser* browser_;
  QToolBar* toolBar_;
  fw6::TOwned<fw6::CStringList> lines_;
  int options_ = 0;
};

class CHTMLViewerDialog2 : public fw6::CAbstractVclDialog, public virtual fw6::IHTMLViewerDialog {
  DELPHI_COMPONENT_CLASS(CHTMLViewerDialog2, fw6::CAbstractVclDialog)

 public:
  explicit CHTMLViewerDialog2(fw6::TComponent* owner) : fw6::CAbstractVclDialog(owner) {}
  void* FindInterface(const fw6::TGUID& iid) override;
  THtmlViewerForm2& Form() const { return *static_cast<THtmlViewerForm2*>(Control()); }

  std::string GetURL() override { return Form().URL; }
  void SetURL(const std::string& url) override { Form().URL = url; }
  std::string GetFileName() override { return Form().FileName; }
  void SetFileName(const std::string& fileName) override { Form().FileName = fileName; }
  fw6::TStrings* GetLines() override { return &Form().Lines(); }
  int GetOptions() override { return Form().GetOptions(); }
  void SetOptions(int options) override { Form().SetOptions(options); }
  // The form's modal result.
  int Execute() override { return Form().ShowModal(); }

 protected:
  vcl::TForm* CreateControl() override;
};

class CHTMLPrintPreviewDialog2 : public fw6::CAbstractDialog, public virtual IHTMLPrintPreviewDialog {
  DELPHI_COMPONENT_CLASS(CHTMLPrintPreviewDialog2, fw6::CAbstractDialog)

 public:
  explicit CHTMLPrintPreviewDialog2(fw6::TComponent* owner);
  void* FindInterface(const fw6::TGUID& iid) override;

  std::string GetCaption() override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  std::string GetText() override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }
  std::string GetFileName() override { return fileName_; }
  void SetFileName(const std::string& fileName) override { fileName_ = fileName; }
  fw6::TStrings* GetLines() override { return lines_.get(); }
  // The external viewer "Veskara" with the document when it is in the
  // program's folder; otherwise the built-in viewer form.
  void Execute() override;

  // Where the external viewer is looked for; the program's folder.
  std::string ViewerFolder;
  // Whether the external viewer was started by any dialog of this process.
  static bool ViewerStarted();

 private:
  std::string caption_;
  std::string text_;
  std::string fileName_;
  fw6::TOwned<fw6::CStringList> lines_;
};

// At program end: asks every window of the external viewer to close, when
// one was started.
void FinalizeWeb();

}  // namespace rumbo
