// Page files of the standard-output method: one file per page in the data
// folder, named by the output-file pattern, handed to the page routine when
// whole and removed when not.
#pragma once
#include <string>

#include "processor/ghostscript.h"
#include "processor/page_stream.h"

// The pattern with its page-number conversion ("%04d", "%d") filled in and
// "%%" made "%"; every other character is taken as it stands.
std::string FormatPageFileName(const std::string& pattern, int pageNumber);

class PageFileSink : public PageSink {
 public:
  PageFileSink(std::string folder, std::string pattern, CGhostscript::PageCallback callback)
      : m_folder(std::move(folder)), m_pattern(std::move(pattern)), m_callback(std::move(callback)) {}
  ~PageFileSink() override;
  PageFileSink(const PageFileSink&) = delete;
  PageFileSink& operator=(const PageFileSink&) = delete;

  bool BeginPage(int pageNumber) override;
  bool WritePage(const win::BYTE* data, size_t size) override;
  void EndPage(bool complete) override;
  // The Windows error of the last page that could not be stored.
  win::DWORD LastError() const { return m_error; }

 private:
  void Close();

  std::string m_folder;
  std::string m_pattern;
  CGhostscript::PageCallback m_callback;
  std::string m_path;
  win::HANDLE m_file = win::INVALID_HANDLE_VALUE;
  win::DWORD m_error = 0;
};
