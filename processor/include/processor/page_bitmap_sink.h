// Pages of the standard-output method kept in memory: each page of
// Ghostscript's BMP stream goes straight into a DIB section, without a page
// file written, read back and removed, and the section is handed on whole.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "processor/page_bitmap.h"
#include "processor/page_stream.h"

class PageBitmapSink : public PageSink {
 public:
  // Takes each whole page's bitmap.
  using Handler = std::function<void(PageBitmap page)>;

  // `waitForMemory`, when given, runs before a page's bitmap is made: it
  // returns once there is room for one more page.
  explicit PageBitmapSink(Handler handler, std::function<void()> waitForMemory = nullptr)
      : m_handler(std::move(handler)), m_waitForMemory(std::move(waitForMemory)) {}
  PageBitmapSink(const PageBitmapSink&) = delete;
  PageBitmapSink& operator=(const PageBitmapSink&) = delete;

  bool BeginPage(int pageNumber) override;
  bool WritePage(const win::BYTE* data, size_t size) override;
  void EndPage(bool complete) override;
  // The pixel rows are read straight into the page's bitmap.
  win::BYTE* Room(size_t& size) override;
  void Filled(size_t size) override { m_received += size; }
  // The Windows error of the last page that could not be stored.
  win::DWORD LastError() const { return m_error; }

 private:
  bool MakeBitmap();
  void PutPixels(std::size_t at, const win::BYTE* data, std::size_t size);

  Handler m_handler;
  std::function<void()> m_waitForMemory;
  std::string m_head;          // the page's first bytes, until its section exists
  std::size_t m_received = 0;  // bytes of the page so far
  PageBitmap m_bitmap;
  win::BYTE* m_pixels = nullptr;
  std::size_t m_pixelOffset = 0, m_imageBytes = 0;
  win::DWORD m_error = 0;
};
