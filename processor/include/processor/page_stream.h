// Cuts Ghostscript's output stream into pages. A BMP device writes one BMP
// file after another: each page is as long as its own file header says.
// Any other device's output is one page.
#pragma once
#include <cstddef>

#include "platform/gdi_bmp.h"
#include "platform/types.h"

// Where the pages go (page files on disk, or memory in tests).
class PageSink {
 public:
  virtual ~PageSink() = default;
  // A page begins; false when it cannot be stored.
  virtual bool BeginPage(int pageNumber) = 0;
  virtual bool WritePage(const win::BYTE* data, size_t size) = 0;
  // complete: the page is whole and goes on; otherwise it is thrown away.
  virtual void EndPage(bool complete) = 0;
  // Where the page's next bytes can be read straight into, without a copy:
  // `size` is cut to what fits there. Null when they must come through
  // WritePage.
  virtual win::BYTE* Room(size_t& size) {
    (void)size;
    return nullptr;
  }
  // `size` bytes were put where Room said.
  virtual void Filled(size_t size) { (void)size; }
};

// Far more than any page at the processor's resolutions.
constexpr win::DWORD kMaxBmpPageBytes = 1u << 30;

class PageStream {
 public:
  enum class Layout { kBmpSequence, kSingleFile };
  enum class Failure { kNone, kNotBmp, kTooLarge, kCannotStore, kIncomplete };

  PageStream(Layout layout, PageSink& sink) : m_layout(layout), m_sink(sink) {}
  ~PageStream();
  PageStream(const PageStream&) = delete;
  PageStream& operator=(const PageStream&) = delete;

  // The next bytes of the stream; false once the stream has been refused
  // (then every further call is refused too).
  bool Write(const win::BYTE* data, size_t size);
  // Where the stream's next bytes can be read straight into (inside the open
  // page's storage), `size` cut to what fits; null when they go through Write.
  win::BYTE* Room(size_t& size);
  // The next `size` bytes of the stream were put where Room said.
  void Filled(size_t size);
  // The end of the stream: a page that is still open ends, whole or not.
  void Finish();
  // Stops early: an open page is thrown away.
  void Abandon();

  int GetPagesDelivered() const { return m_delivered; }
  Failure GetFailure() const { return m_failure; }
  // The number of the page at which the stream failed.
  int GetFailedPage() const { return m_failedPage; }

 private:
  bool WriteBmp(const win::BYTE* data, size_t size);
  bool BeginPage();
  bool WriteToPage(const win::BYTE* data, size_t size);
  void EndPage(bool complete);
  bool Fail(Failure failure, int page);

  Layout m_layout;
  PageSink& m_sink;
  Failure m_failure = Failure::kNone;
  bool m_inPage = false;
  int m_pageNumber = 0;
  int m_delivered = 0;
  int m_failedPage = 0;
  win::BYTE m_header[platform::kBmpHeaderBytes] = {};  // the start of a page until its length is known
  size_t m_headerBytes = 0;
  win::DWORD m_remaining = 0;  // bytes still due to the open BMP page
};
