/*
 * Splits a byte stream into pages handed to a sink. In single-file layout, all bytes form one
 * page, begun on the first nonempty write. In BMP-sequence layout, each page's length is read from
 * its leading headers, which gather in m_header until ReadBmpPageLength can size the page. Write
 * and the Room/Filled pair both feed the open page and close it once m_remaining reaches zero. A
 * failure is latched with the page it struck and ends an open page as incomplete; after it, Write,
 * Room and Finish do nothing.
 */
#include "processor/page_stream.h"

#include <algorithm>
#include <cstring>

#include "bmp_page_header.h"

using namespace win;

PageStream::~PageStream() {
  // A stream destroyed mid-page tells the sink that page is incomplete.
  if (m_inPage) EndPage(false);
}

bool PageStream::Fail(Failure failure, int page) {
  m_failure = failure;
  m_failedPage = page;
  if (m_inPage) EndPage(false);
  return false;
}

bool PageStream::BeginPage() {
  // The counter advances even when the sink refuses the page, so Fail reports that page's number.
  ++m_pageNumber;
  if (!m_sink.BeginPage(m_pageNumber)) return Fail(Failure::kCannotStore, m_pageNumber);
  m_inPage = true;
  return true;
}

bool PageStream::WriteToPage(const BYTE* data, size_t size) {
  if (size == 0 || m_sink.WritePage(data, size)) return true;
  return Fail(Failure::kCannotStore, m_pageNumber);
}

void PageStream::EndPage(bool complete) {
  m_inPage = false;
  m_sink.EndPage(complete);
  if (complete) ++m_delivered;
}

bool PageStream::Write(const BYTE* data, size_t size) {
  if (m_failure != Failure::kNone) return false;
  if (m_layout == Layout::kSingleFile) {
    // Empty writes open no page, so a stream with no bytes yields no page.
    if (size == 0) return true;
    if (!m_inPage && !BeginPage()) return false;
    return WriteToPage(data, size);
  }
  return WriteBmp(data, size);
}

bool PageStream::WriteBmp(const BYTE* data, size_t size) {
  while (size > 0) {
    if (m_inPage) {
      // Never writes past the current page's end; the rest of the chunk goes round the loop as the
      // next page's header.
      size_t take = std::min<size_t>(size, m_remaining);
      if (!WriteToPage(data, take)) return false;
      data += take;
      size -= take;
      m_remaining -= static_cast<DWORD>(take);
      if (m_remaining == 0) EndPage(true);
      continue;
    }
    // A page begins once its headers are here and say how long it is.
    size_t take = std::min(size, sizeof m_header - m_headerBytes);
    std::memcpy(m_header + m_headerBytes, data, take);
    m_headerBytes += take;
    data += take;
    size -= take;
    DWORD length = 0;
    switch (ReadBmpPageLength(m_header, m_headerBytes, &length)) {
      case BmpPageHeader::kNeedMore: continue;
      // The failure names the page that would have begun, one past the last started.
      case BmpPageHeader::kInvalid: return Fail(Failure::kNotBmp, m_pageNumber + 1);
      case BmpPageHeader::kTooLarge: return Fail(Failure::kTooLarge, m_pageNumber + 1);
      case BmpPageHeader::kComplete: break;
    }
    // The bytes gathered may run past a short page into the next one.
    const size_t pageBytes = std::min<size_t>(m_headerBytes, length);
    const size_t nextPageBytes = m_headerBytes - pageBytes;
    BYTE nextPage[sizeof m_header];
    // Copied out before m_headerBytes is reset, since the recursive WriteBmp refills m_header.
    std::memcpy(nextPage, m_header + pageBytes, nextPageBytes);
    m_headerBytes = 0;
    if (!BeginPage() || !WriteToPage(m_header, pageBytes)) return false;
    // Example: a length of 1000 with 64 bytes already written leaves m_remaining at 936 for later
    // chunks.
    m_remaining = length - static_cast<DWORD>(pageBytes);
    if (m_remaining == 0) EndPage(true);
    if (nextPageBytes > 0 && !WriteBmp(nextPage, nextPageBytes)) return false;
  }
  return true;
}

BYTE* PageStream::Room(size_t& size) {
  if (m_failure != Failure::kNone || m_layout != Layout::kBmpSequence || !m_inPage) return nullptr;
  // Capped to what is left of the page, so Filled cannot cross into the next page.
  size = std::min<size_t>(size, m_remaining);
  return m_sink.Room(size);
}

void PageStream::Filled(size_t size) {
  m_sink.Filled(size);
  m_remaining -= static_cast<DWORD>(size);
  if (m_remaining == 0) EndPage(true);
}

void PageStream::Finish() {
  if (m_failure != Failure::kNone) return;
  if (m_layout == Layout::kSingleFile) {
    // A single file ends with the stream, so whatever was written counts as complete.
    if (m_inPage) EndPage(true);
    return;
  }
  // A BMP page cut short, or a header that never finished, is no page.
  if (m_inPage || m_headerBytes > 0) Fail(Failure::kIncomplete, m_inPage ? m_pageNumber : m_pageNumber + 1);
}

void PageStream::Abandon() {
  // Unlike Finish, this ends an open page as incomplete without recording a failure.
  if (m_inPage) EndPage(false);
}
