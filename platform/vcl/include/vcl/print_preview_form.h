// The print preview: a document's pages as a printer would get them (the
// same page breaks, the paper with its printable area), one at a time, with
// page navigation, Print and Close.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "vcl/document_print.h"
#include "vcl/form.h"

class QLabel;
class QTextDocument;

namespace vcl {

class TPrintPreviewForm : public TForm {
 public:
  // The document laid out on `page` (a printer's, e.g. the default one's).
  // onPrint answers true when it printed; the form then closes with OK.
  // Without it Print is disabled.
  TPrintPreviewForm(const QTextDocument& document, const TPrinterPage& page, std::function<bool()> onPrint = {});
  ~TPrintPreviewForm() override;

  int PageCount() const;
  // From 0; kept inside the document.
  int PageIndex() const { return index_; }
  void ShowPage(int index);

 private:
  std::unique_ptr<TDocumentPages> pages_;
  int index_ = 0;
  QLabel* paper_;
  QLabel* pageLabel_;
  TButton *first_, *prior_, *next_, *last_;
};

}  // namespace vcl
