// A binary searcher over a sorted string list, comparing by one of the
// comparison kinds of CString (or by a callback, kind 5).
#pragma once
#include <functional>
#include <string>

#include "framework6/rtl/object.h"

namespace fw6 {

enum TSearchKind : int { skText = 0, skName = 1, skValue = 2, skWholeNumber = 3, skFloat = 4, skCallback = 5 };

// The item's object compared with the key (the user data is in the closure).
using TSearchCallback = std::function<int(TObject* item, const std::string& key)>;

class CSearchStrings : public CObject {
  DELPHI_CLASS(CSearchStrings, CObject)

 public:
  TStrings* List = nullptr;  // not owned
  int Kind = skText;
  bool CaseSensitive = false;
  bool AcceptDuplicates = false;
  TSearchCallback Callback;

  int Compare(int index, const std::string& key) const;
  // Binary search over the whole list; index is the match or the insertion position.
  bool Find(const std::string& key, int& index) const;

  static bool Search(const std::string& key, TStrings* list, const TSearchCallback& callback, bool acceptDuplicates,
                     bool caseSensitive, int kind, int& index);
};

}  // namespace fw6
