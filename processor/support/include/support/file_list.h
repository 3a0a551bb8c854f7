// The names of the files in one folder that match a wildcard pattern.
#pragma once
#include "support/heap_string.h"
#include "support/ptr_array.h"

class CFileList : public CTypedPtrArray<CHeapString> {
 public:
  // Lists folder + pattern in the order the system returns the names;
  // folders that match are listed too. No match gives an empty list.
  CFileList(const char* folder, const char* pattern);

  // Case-insensitive comparison of two names.
  int Compare(const void* a, const void* b) const override;

  const CHeapString& GetFolder() const { return m_folder; }

 private:
  CHeapString m_folder;
};
