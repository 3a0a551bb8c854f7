/*
 * Binary-searches a string list for a key, comparing items as text by kind or through a callback
 * given each item's object; Search sets up a temporary searcher for a single lookup.
 */
#include "framework6/rtl/search_strings.h"

#include "framework6/rtl/strings.h"
#include "framework6/rtl/sys_utils.h"

namespace fw6 {

int CSearchStrings::Compare(int index, const std::string& key) const {
  // Under skCallback a missing callback makes every item compare equal.
  if (Kind == skCallback) return Callback ? Callback(List->GetObject(index), key) : 0;
  return CString::CompareByKind(List->Get(index), key, CaseSensitive, Kind);
}

bool CSearchStrings::Find(const std::string& key, int& index) const {
  const int count = List ? List->Count() : 0;
  // A missing or empty list gives the empty range 0 to -1.
  return CSearching::BinarySearch(0, count - 1, AcceptDuplicates, [&](int i) { return Compare(i, key); }, index);
}

bool CSearchStrings::Search(const std::string& key, TStrings* list, const TSearchCallback& callback,
                            bool acceptDuplicates, bool caseSensitive, int kind, int& index) {
  // The owned searcher is freed when Search returns.
  TOwned<CSearchStrings> searcher(New<CSearchStrings>());
  searcher->List = list;
  searcher->Callback = callback;
  searcher->AcceptDuplicates = acceptDuplicates;
  searcher->CaseSensitive = caseSensitive;
  searcher->Kind = kind;
  return searcher->Find(key, index);
}

}  // namespace fw6
