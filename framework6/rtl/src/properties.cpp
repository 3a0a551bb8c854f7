/*
 * Reads and writes typed settings as text, keyed by section and key, on top of a store that
 * subclasses supply through ReadValue, WriteValue, DeleteKey and related calls; CIniFileProperties
 * is one such store, backed by an INI file engine. Every typed read goes through ReadString, which
 * strips trailing comments, then parses the text and falls back to the default on empty or bad
 * text. Typed writes format the value and go through WriteString, which does nothing when the
 * store is read-only. String lists are kept as a Count key plus keys String0, String1 and so on.
 * Objects are kept as one key per stored published property, with nested objects in sections named
 * "section.Property".
 */
#include "framework6/rtl/properties.h"

#include <algorithm>
#include <climits>

#include "delphi/conversions.h"
#include "delphi/text_utils.h"
#include "fwformats/format_error.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/type_info.h"

namespace fw6 {

namespace {
// e.g. index 3 gives "String3".
std::string ItemKey(int index) { return "String" + std::to_string(index); }
}  // namespace

void* CAbstractProperties::FindInterface(const TGUID& iid) {
  if (iid == IProperties::IID) return static_cast<IProperties*>(this);
  return CObject::FindInterface(iid);
}

void CAbstractProperties::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (!readOnly_) WriteValue(section, key, value);
}

void CAbstractProperties::ReadString(const std::string& section, const std::string& key, std::string& value,
                                     bool defaultIfEmpty, const std::string& defaultValue) {
  ReadValue(section, key, value, defaultValue);
  // A zero commentChar_ turns comment stripping off; e.g. with ';' the text "5 ; note" becomes
  // "5", and the text is trimmed only when a comment is cut.
  if (commentChar_ != '\0') {
    const auto at = value.find(commentChar_);
    if (at != std::string::npos) value = delphi::Trim(value.substr(0, at));
  }
  if (value.empty() && defaultIfEmpty) value = defaultValue;
}

void CAbstractProperties::WriteBool(const std::string& section, const std::string& key, bool value) {
  // Stored as "1" or "0"; ReadBool treats any non-zero integer as true.
  WriteString(section, key, value ? "1" : "0");
}

bool CAbstractProperties::ReadBool(const std::string& section, const std::string& key, bool defaultValue) {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void CAbstractProperties::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

std::int32_t CAbstractProperties::ReadInteger(const std::string& section, const std::string& key,
                                              std::int32_t defaultValue) {
  std::string text;
  ReadString(section, key, text);
  // A C-style hex prefix becomes the '$' form the integer parser takes, e.g. "0x1F" becomes "$1F"
  // and reads as 31; a bare "0x" is left as it is.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
  return delphi::StrToIntDef(text, defaultValue);
}

void CAbstractProperties::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, delphi::FloatToStr(value));
}

double CAbstractProperties::ReadFloat(const std::string& section, const std::string& key, double defaultValue) {
  std::string text;
  ReadString(section, key, text);
  double value = 0;
  // Empty or unparsable text gives defaultValue, as in the date and time readers below.
  return !text.empty() && delphi::TryStrToFloat(text, value) ? value : defaultValue;
}

void CAbstractProperties::WriteDate(const std::string& section, const std::string& key, TDateTime value) {
  WriteString(section, key, delphi::DateToStr(value));
}

TDateTime CAbstractProperties::ReadDate(const std::string& section, const std::string& key, TDateTime defaultValue) {
  std::string text;
  ReadString(section, key, text);
  TDateTime value = 0;
  return !text.empty() && delphi::TryStrToDate(text, value) ? value : defaultValue;
}

void CAbstractProperties::WriteTime(const std::string& section, const std::string& key, TDateTime value) {
  WriteString(section, key, delphi::TimeToStr(value));
}

TDateTime CAbstractProperties::ReadTime(const std::string& section, const std::string& key, TDateTime defaultValue) {
  std::string text;
  ReadString(section, key, text);
  TDateTime value = 0;
  return !text.empty() && delphi::TryStrToTime(text, value) ? value : defaultValue;
}

void CAbstractProperties::WriteDateTime(const std::string& section, const std::string& key, TDateTime value) {
  WriteString(section, key, delphi::DateTimeToStr(value));
}

TDateTime CAbstractProperties::ReadDateTime(const std::string& section, const std::string& key,
                                            TDateTime defaultValue) {
  std::string text;
  ReadString(section, key, text);
  TDateTime value = 0;
  return !text.empty() && delphi::TryStrToDateTime(text, value) ? value : defaultValue;
}

// Imposes no cap in the base class; CIniFileProperties returns the section's key count instead.
int CAbstractProperties::CountItemKeys(const std::string&) { return INT_MAX; }

void CAbstractProperties::WriteStrings(const std::string& section, TStrings& list) {
  // e.g. a stored Count of 5 and a list of 2 deletes String0 to String4, then writes Count 2 with
  // String0 and String1, so no stale items remain.
  const int oldCount = std::min(ReadInteger(section, "Count", 0), CountItemKeys(section));
  for (int i = 0; i < oldCount; ++i) DeleteKey(section, ItemKey(i));
  FlushSettings();
  WriteInteger(section, "Count", list.Count());
  for (int i = 0; i < list.Count(); ++i) WriteString(section, ItemKey(i), list.Get(i));
}

void CAbstractProperties::ReadStrings(const std::string& section, TStrings& list, bool append) {
  // With append set, the items read follow the existing ones.
  if (!append) list.Clear();
  const int count = std::min(ReadInteger(section, "Count", 0), CountItemKeys(section));
  for (int i = 0; i < count; ++i) {
    std::string item;
    ReadString(section, ItemKey(i), item);
    list.Add(item);
  }
}

char CAbstractProperties::ReadChar(const std::string& section, const std::string& key, char defaultValue) {
  std::string text;
  ReadString(section, key, text);
  // Only the first character is kept.
  return text.empty() ? defaultValue : text[0];
}

namespace {

// The stored published properties of obj, sorted by name.
std::vector<const TPropInfo*> StoredProperties(const TObject& obj) {
  std::vector<const TPropInfo*> list;
  delphi::GetPropInfoList(&obj.GetClass(), list);
  // A stable sort keeps the type-info order among names that compare equal when case is ignored.
  std::stable_sort(list.begin(), list.end(),
                   [](const TPropInfo* a, const TPropInfo* b) { return delphi::CompareText(a->name, b->name) < 0; });
  // Drops the properties whose stored rule is false for this object.
  std::erase_if(list, [&](const TPropInfo* p) { return !IsStoredProperty(obj, p); });
  return list;
}

}  // namespace

void CAbstractProperties::WriteObject(const std::string& section, TObject* obj) {
  if (!obj) return;
  for (const TPropInfo* p : StoredProperties(*obj)) {
    if (PropertyDataTypeOf(p) == pdtObject) {
      // Null object properties are skipped; others recurse into a section such as "Main.Font" for
      // property Font under "Main".
      if (TObject* value = GetObjectProp(*obj, p)) WriteObject(section + "." + p->name, value);
    } else {
      WriteString(section, p->name, GetPropertyText(*obj, p));
    }
  }
}

void CAbstractProperties::ReadObject(const std::string& section, TObject* obj) {
  if (!obj) return;
  for (const TPropInfo* p : StoredProperties(*obj)) {
    if (PropertyDataTypeOf(p) == pdtObject) {
      if (TObject* value = GetObjectProp(*obj, p)) ReadObject(section + "." + p->name, value);
    } else {
      std::string text;
      // The property's current text is the default, so a missing key leaves it unchanged;
      // defaultIfEmpty is false, so an empty stored value is applied as empty.
      ReadString(section, p->name, text, false, GetPropertyText(*obj, p));
      SetPropertyText(*obj, p, text);
    }
  }
}

// CIniFileProperties

namespace {

void AssertNames(const std::string& section, const std::string& key) {
  // An empty section or key is an assertion failure, checked on both reads and writes.
  if (section.empty() || key.empty()) delphi::AssertionFailed(res::SAssertionFailure, "KuProperties");
}

// The engine refuses texts that would break the file's lines, and never
// replaces a file it could not read whole.
template <class F>
void Guarded(F f) {
  try {
    f();
  } catch (const fwformats::FormatError& e) {
    throw CIOException(e.what());
  }
}

}  // namespace

void CIniFileProperties::CreateIniFile(const std::string& fileName) {
  // Replaces any earlier engine; the other members use iniFile_ without a null check, so this must
  // run before them.
  iniFile_ = std::make_unique<fwformats::IniFile>(fileName);
}

bool CIniFileProperties::SectionExists(const std::string& section) { return iniFile_->SectionExists(section); }

void CIniFileProperties::EraseSection(const std::string& section) {
  // Engine format errors are raised as CIOException; reads are not wrapped.
  Guarded([&] { iniFile_->EraseSection(section); });
}

bool CIniFileProperties::ValueExists(const std::string& section, const std::string& key) {
  return iniFile_->ValueExists(section, key);
}

void CIniFileProperties::DeleteKey(const std::string& section, const std::string& key) {
  Guarded([&] { iniFile_->DeleteKey(section, key); });
}

void CIniFileProperties::WriteValue(const std::string& section, const std::string& key, const std::string& text) {
  AssertNames(section, key);
  Guarded([&] { iniFile_->WriteString(section, key, text); });
}

void CIniFileProperties::ReadValue(const std::string& section, const std::string& key, std::string& text,
                                   const std::string& defaultValue) {
  AssertNames(section, key);
  // A missing key gives defaultValue from the engine.
  text = iniFile_->ReadString(section, key, defaultValue);
}

// Counts the keys present in the section, which caps the Count read by the list helpers.
int CIniFileProperties::CountItemKeys(const std::string& section) { return int(iniFile_->ReadSection(section).size()); }

}  // namespace fw6
