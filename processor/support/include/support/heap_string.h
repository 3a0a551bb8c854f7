// A growable 8-bit string that owns one heap buffer, with printf-style
// formatting up to 64 KiB.
#pragma once
#include <cstdarg>
#include <cstdint>

class CHeapString {
 public:
  CHeapString() = default;                                      // Create
  explicit CHeapString(const char* text) { Assign(text); }      // CreateFrom
  CHeapString(const CHeapString& a, const CHeapString& b) { AssignConcat(a, b); }  // CreateConcat
  CHeapString(const CHeapString& other) { AssignString(other); }
  CHeapString& operator=(const CHeapString& other);
  virtual ~CHeapString();

  void Assign(const char* text);
  void AssignString(const CHeapString& other) { Assign(other.m_text); }
  void AssignConcat(const CHeapString& a, const CHeapString& b);
  void Allocate(int32_t size);
  void Empty();
  int Compare(const CHeapString& other, bool ignoreCase) const;
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);
  void Append(const char* text);

  char* GetText() const { return m_text; }
  int32_t GetLength() const { return m_length; }
  int32_t GetCapacity() const { return m_capacity; }

  static constexpr int32_t kFormatStep = 512;
  static constexpr int32_t kFormatLimit = 65536;

 private:
  char* m_text = nullptr;
  int32_t m_length = 0;
  int32_t m_capacity = 0;
};
