/*
 * Maps case-insensitive string keys to opaque Value handles. The abstract class builds key-guarded
 * removal, copying into a TStrings and text output on the subclass's ContainsKey, Remove and
 * ForEachEntry. CDefaultDictionary supplies these over a hash map whose hash and equality both
 * ignore letter case. Lookups by key go through the map, while lookups by value scan every entry.
 */
#include "framework7/rtl/dictionary.h"

#include "framework7/rtl/exceptions.h"
#include "delphi/format.h"
#include "framework7/rtl/resources.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

// ContainsKey is checked first, so Remove, which throws for a missing key, is reached only for a
// present one. When false is returned, value is left untouched.
bool CAbstractDictionary::RemoveIfPresent(const std::string& key, Value& value) {
  if (!ContainsKey(key)) return false;
  value = Remove(key);
  return true;
}

void CAbstractDictionary::CopyTo(TStrings& strings) const {
  // Every BeginUpdate is matched by exactly one EndUpdate, either on the normal path below or in
  // the handler before the exception is rethrown.
  strings.BeginUpdate();
  try {
    // The value rides along as the line's object; it is never dereferenced.
    ForEachEntry([&](const std::string& key, Value value) {
      strings.AddObject(key, reinterpret_cast<TObject*>(value));
      // Returning true keeps ForEachEntry going, so every entry is copied.
      return true;
    });
  } catch (...) {
    strings.EndUpdate();
    throw;
  }
  strings.EndUpdate();
}

// Works through a temporary string list, so the text has one line per key, in ForEachEntry's
// iteration order.
std::string CAbstractDictionary::GetText() const {
  TStringList lines;
  CopyTo(lines);
  return lines.Text();
}

// The map keeps at least the 1023 buckets of the original hash map.
CDefaultDictionary::CDefaultDictionary() : map_(1023) {}

// Letters a to z are folded into capitals before hashing, so keys differing only in ASCII letter
// case land in the same bucket; for example, "ab" and "AB" both give 65*31+66 = 2081.
std::size_t CDefaultDictionary::KeyHash::operator()(const std::string& key) const {
  std::size_t h = 0;
  for (char c : key) h = h * 31 + static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
  return h;
}

bool CDefaultDictionary::KeyEqual::operator()(const std::string& a, const std::string& b) const {
  return SameText(a, b);
}

void CDefaultDictionary::Add(const std::string& key, Value value) {
  // emplace reports false when an equal key, in any letter case, is already present; the stored
  // entry keeps its old value and EListError names the key.
  if (!map_.emplace(key, value).second) throw EListError(Format(res::SDuplicateEntry, key));
}

CAbstractDictionary::Value CDefaultDictionary::Remove(const std::string& key) {
  auto it = map_.find(key);
  // A missing key throws rather than returning a sentinel; RemoveIfPresent is the non-throwing
  // form.
  if (it == map_.end()) throw CNoSuchElementException(Format(res::SElementKeyNotFound, key));
  // The value is copied out before erase invalidates the iterator.
  Value v = it->second;
  map_.erase(it);
  return v;
}

void CDefaultDictionary::RemoveValue(Value value) {
  // Removes every entry holding this value, not just the first; with no match the map is
  // unchanged.
  std::erase_if(map_, [value](const auto& entry) { return entry.second == value; });
}

// value is written only on a hit.
bool CDefaultDictionary::TryGetValue(const std::string& key, Value& value) const {
  auto it = map_.find(key);
  if (it == map_.end()) return false;
  value = it->second;
  return true;
}

bool CDefaultDictionary::FindKey(Value value, std::string& key) const {
  // When several keys share the value, the first match in the map's iteration order is returned.
  for (const auto& [k, v] : map_)
    if (v == value) {
      key = k;
      return true;
    }
  return false;
}

void CDefaultDictionary::ForEachKey(const std::function<bool(const std::string&)>& callback) const {
  // A callback that returns false stops the walk early; ForEachEntry below follows the same rule.
  for (const auto& entry : map_)
    if (!callback(entry.first)) return;
}

void CDefaultDictionary::ForEachEntry(const std::function<bool(const std::string&, Value)>& callback) const {
  for (const auto& [k, v] : map_)
    if (!callback(k, v)) return;
}

}  // namespace fw7
