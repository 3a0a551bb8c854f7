#include "support/heap_string.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/runtime_error.h"

namespace {
const char* const kMemoryError = "Memory Allocation Failed.";
}

CHeapString& CHeapString::operator=(const CHeapString& other) {
  if (this != &other) AssignString(other);
  return *this;
}

CHeapString::~CHeapString() { std::free(m_text); }

void CHeapString::Empty() {
  std::free(m_text);
  m_text = nullptr;
  m_length = 0;
  m_capacity = 0;
}

void CHeapString::Assign(const char* text) {
  if (text == m_text) return;
  if (text == nullptr || *text == '\0') {
    Empty();
    return;
  }
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy == nullptr) throw CRuntimeError(kMemoryError);
  std::memcpy(copy, text, n + 1);
  Empty();
  m_text = copy;
  m_length = static_cast<int32_t>(n);
  m_capacity = m_length + 1;
}

void CHeapString::AssignConcat(const CHeapString& a, const CHeapString& b) {
  if (a.m_text == nullptr && b.m_text == nullptr) {
    Empty();
    return;
  }
  size_t total = size_t(a.m_length) + size_t(b.m_length);
  char* joined = static_cast<char*>(std::malloc(total + 1));
  if (joined == nullptr) throw CRuntimeError(kMemoryError);
  if (a.m_length) std::memcpy(joined, a.m_text, a.m_length);
  if (b.m_length) std::memcpy(joined + a.m_length, b.m_text, b.m_length);
  joined[total] = '\0';
  Empty();
  m_text = joined;
  m_length = static_cast<int32_t>(total);
  m_capacity = m_length + 1;
}

void CHeapString::Allocate(int32_t size) {
  Empty();
  if (size < 1) return;
  m_text = static_cast<char*>(std::malloc(size));
  if (m_text == nullptr) throw CRuntimeError(kMemoryError);
  m_capacity = size;
}

int CHeapString::Compare(const CHeapString& other, bool ignoreCase) const {
  if (m_text == nullptr || other.m_text == nullptr) {
    if (m_text == nullptr && other.m_text == nullptr) return 0;
    return m_text == nullptr ? -1 : 1;
  }
  // The machine's code page is single-byte here: compare byte by byte.
  const auto* a = reinterpret_cast<const unsigned char*>(m_text);
  const auto* b = reinterpret_cast<const unsigned char*>(other.m_text);
  for (;; ++a, ++b) {
    int ca = ignoreCase ? std::tolower(*a) : *a;
    int cb = ignoreCase ? std::tolower(*b) : *b;
    if (ca != cb || ca == 0) return ca - cb;
  }
}

void CHeapString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  try {
    FormatV(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

void CHeapString::FormatV(const char* format, va_list args) {
  Empty();
  // The buffer grows in 512-byte steps up to 64 KiB. The formatter tells how
  // much it needs, so the second attempt takes the final size at once; each
  // attempt formats from its own copy of the argument list.
  int32_t size = kFormatStep;
  for (;;) {
    char* grown = static_cast<char*>(std::realloc(m_text, size));
    if (grown == nullptr) {
      Empty();
      throw CRuntimeError(kMemoryError);
    }
    m_text = grown;
    m_capacity = size;
    va_list attempt;
    va_copy(attempt, args);
    int n = std::vsnprintf(m_text, size, format, attempt);
    va_end(attempt);
    if (n < 0) {
      Empty();
      return;
    }
    if (n < size) {
      char* exact = static_cast<char*>(std::realloc(m_text, n + 1));
      if (exact != nullptr) m_text = exact;
      m_text[n] = '\0';
      m_length = n;
      m_capacity = n + 1;
      return;
    }
    if (size == kFormatLimit) {
      // Too long for the ceiling: keep the first 65535 characters.
      m_text[kFormatLimit - 1] = '\0';
      m_length = kFormatLimit - 1;
      return;
    }
    int32_t needed = ((n + 1 + kFormatStep - 1) / kFormatStep) * kFormatStep;
    size = needed > kFormatLimit ? kFormatLimit : needed;
  }
}

void CHeapString::Append(const char* text) {
  if (text == nullptr || *text == '\0') return;
  size_t n = std::strlen(text);
  char* grown = static_cast<char*>(std::realloc(m_text, size_t(m_length) + n + 1));
  if (grown == nullptr) throw CRuntimeError(kMemoryError);
  std::memcpy(grown + m_length, text, n + 1);
  m_text = grown;
  m_length += static_cast<int32_t>(n);
  m_capacity = m_length + 1;
}
