/*
 * Writes each page into a file of its own, named from a printf-like pattern. BeginPage creates the
 * file and truncates any existing one, WritePage writes bytes until all are written, and EndPage
 * closes the file. EndPage then hands a whole page's path to the callback or deletes an incomplete
 * one. The destructor ends a still-open page as incomplete, so a half-written file is removed.
 */
#include "page_files.h"

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "support/support_log.h"

using namespace win;

// Only the first %d is filled in. A later one, or a % not followed by an optional 0, digits and d,
// becomes a bare %, and the characters after it are copied as they stand. The width is capped at
// 32. For example, "p%04d.bmp" with page 7 gives "p0007.bmp", and "%5x" stays "%5x".
std::string FormatPageFileName(const std::string& pattern, int pageNumber) {
  constexpr size_t kMaxWidth = 32;
  std::string name;
  bool numbered = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      name += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      name += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool zeroPadded = j < pattern.size() && pattern[j] == '0';
    if (zeroPadded) ++j;
    size_t width = 0;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
      width = width * 10 + static_cast<size_t>(pattern[j] - '0');
      if (width > kMaxWidth) width = kMaxWidth;
      ++j;
    }
    if (numbered || j >= pattern.size() || pattern[j] != 'd') {
      name += '%';
      continue;
    }
    std::string digits = std::to_string(pageNumber);
    if (digits.size() < width) digits.insert(0, width - digits.size(), zeroPadded ? '0' : ' ');
    name += digits;
    numbered = true;
    i = j;
  }
  return name;
}

PageFileSink::~PageFileSink() {
  if (m_file != INVALID_HANDLE_VALUE) EndPage(false);
}

void PageFileSink::Close() {
  CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
}

bool PageFileSink::BeginPage(int pageNumber) {
  m_path = m_folder + FormatPageFileName(m_pattern, pageNumber);
  m_file = CreateFileA(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_file != INVALID_HANDLE_VALUE) return true;
  m_error = GetLastError();
  LogLastError(SUPPORT_SOURCE, __LINE__, 2);
  LogMessage(2, "[GhostScript] Could not create the %s file.\r\n", m_path.c_str());
  return false;
}

bool PageFileSink::WritePage(const BYTE* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    // A write of zero bytes also counts as a failure, so the loop cannot spin forever. A zero
    // write with no system error is reported as ERROR_WRITE_FAULT.
    if (!WriteFile(m_file, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) {
      m_error = written == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_WRITE_FAULT : GetLastError();
      LogLastError(SUPPORT_SOURCE, __LINE__, 2);
      LogMessage(2, "[GhostScript] Could not write the %s file.\r\n", m_path.c_str());
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

void PageFileSink::EndPage(bool complete) {
  Close();
  if (!complete) {
    DeleteFileA(m_path.c_str());
    return;
  }
  if (m_callback) m_callback(m_path.c_str());
}
