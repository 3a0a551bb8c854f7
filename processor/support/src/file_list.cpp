#include "support/file_list.h"

#include <memory>

#include "platform/file.h"

using namespace win;

CFileList::CFileList(const char* folder, const char* pattern) {
  m_folder.Assign(folder);
  if (m_folder.GetLength() > 0 && m_folder.GetText()[m_folder.GetLength() - 1] != '/') m_folder.Append("/");
  CHeapString search;
  search.Format("%s%s", m_folder.GetText() ? m_folder.GetText() : "", pattern ? pattern : "");
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA(search.GetText(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  try {
    do {
      auto name = std::make_unique<CHeapString>(found.cFileName);
      Add(name.get());
      name.release();
    } while (FindNextFileA(find, &found));
  } catch (...) {
    FindClose(find);
    throw;
  }
  FindClose(find);
}

int CFileList::Compare(const void* a, const void* b) const {
  return static_cast<const CHeapString*>(a)->Compare(*static_cast<const CHeapString*>(b), true);
}
