/*
 * Keeps line breaks inside items by storing them as LineBreakEscape and decoding them again on
 * Get, and tracks each instance from construction to destruction. Add, Insert and Put encode their
 * input. raw_ is set while Assign and GetTextStr read stored strings, and it is reset on every
 * exit path. SetTextStr joins continuation lines into name=value items.
 */
#include "framework6/rtl/string_list.h"

#include "framework6/rtl/object.h"
#include "framework6/rtl/strings.h"

namespace fw6 {

void CStringList::AfterConstruction() {
  TStringList::AfterConstruction();
  TrackObject(this);
}

void CStringList::BeforeDestruction() {
  UntrackObject(this);
  TStringList::BeforeDestruction();
}

std::string CStringList::Escape(const std::string& s) const {
  return Escaping() ? CString::EncodeLineBreaks(s, LineBreakEscape) : s;
}

void CStringList::Assign(const TPersistent* source) {
  // A source that is not a CStringList takes the inherited copy.
  const auto* other = dynamic_cast<const CStringList*>(source);
  if (!other) {
    TStringList::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    LineBreakEscape = other->LineBreakEscape;
    Clear();
    // With raw_ set on the source, items go through TStringList::AddObject, bypassing this class's
    // Add, so stored strings and their objects are copied unchanged.
    other->raw_ = true;
    for (int i = 0; i < other->Count(); ++i) TStringList::AddObject(other->Get(i), other->GetObject(i));
    other->raw_ = false;
  } catch (...) {
    other->raw_ = false;
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int CStringList::Add(const std::string& s) { return TStringList::Add(Escape(s)); }

void CStringList::Insert(int index, const std::string& s) { TStringList::Insert(index, Escape(s)); }

void CStringList::Put(int index, const std::string& s) { TStringList::Put(index, Escape(s)); }

std::string CStringList::Get(int index) const {
  const std::string stored = TStringList::Get(index);
  return Escaping() ? CString::DecodeLineBreaks(stored, LineBreakEscape) : stored;
}

std::string CStringList::GetTextStr() const {
  raw_ = true;
  try {
    std::string text = TStringList::GetTextStr();
    raw_ = false;
    return text;
  } catch (...) {
    raw_ = false;
    throw;
  }
}

void CStringList::SetTextStr(const std::string& text) {
  // Text with no '=' is split line by line as usual.
  if (text.find('=') == std::string::npos) {
    TStringList::SetTextStr(text);
    return;
  }
  TStringList lines;
  lines.SetTextStr(text);
  BeginUpdate();
  try {
    Clear();
    std::string item;
    // A line with '=' starts a new item, and other lines continue the current one with CR LF. For
    // example, a=1, more, b=2 gives the items a=1 CR LF more and b=2, each escaped by Add.
    for (int i = 0; i < lines.Count(); ++i) {
      const std::string line = lines.Get(i);
      if (i == 0) {
        item = line;
      } else if (line.find('=') != std::string::npos) {
        Add(item);
        item = line;
      } else {
        item += "\r\n" + line;
      }
    }
    // An empty final item is not added.
    if (!item.empty()) Add(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace fw6
