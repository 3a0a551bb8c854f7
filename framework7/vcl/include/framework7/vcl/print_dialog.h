// IPrintDialog over the platform's print dialog (unit KuVclDialogs): pages
// are counted from 0 here and from 1 in the platform dialog; the option
// bits turn on the platform's options and never turn one off.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework7/rtl/dialogs.h"
#include "framework7/rtl/platform_rtl.h"

namespace vcl {
class TPrintDialog;
}

namespace fw7 {

class CPrintDialog : public CAbstractDialog, public virtual IPrintDialog {
  FW7_COMPONENT_CLASS(CPrintDialog, CAbstractDialog)

 public:
  explicit CPrintDialog(TComponent* owner);
  ~CPrintDialog() override;
  void* FindInterface(const TGUID& iid) override;

  // The open dialog window's text; empty while no window is open.
  std::string GetCaption() override;
  void SetCaption(const std::string& caption) override;
  std::uint8_t GetOptions() override { return options_; }
  void SetOptions(std::uint8_t options) override { options_ = options; }
  int GetMinPage() override;
  void SetMinPage(int page) override;
  int GetMaxPage() override;
  void SetMaxPage(int page) override;
  int GetPrintRange() override;
  void SetPrintRange(int range) override;
  int GetFromPage() override;
  void SetFromPage(int page) override;
  int GetToPage() override;
  void SetToPage(int page) override;
  bool GetPrintToFile() override;
  void SetPrintToFile(bool toFile) override;
  int GetCopies() override;
  void SetCopies(int copies) override;
  bool GetCollate() override;
  void SetCollate(bool collate) override;
  bool Execute() override;

  // The platform dialog itself (tests drive its form while it runs).
  vcl::TPrintDialog& Dialog() const { return *dialog_; }

 private:
  std::unique_ptr<vcl::TPrintDialog> dialog_;
  std::uint8_t options_ = 0b100;
};

}  // namespace fw7
