/*
 * Gives a sectioned key-value settings store whose public calls wrap protected Do hooks in read or
 * write brackets. Bracketed counts nested entries, so BeginRead or BeginWrite runs only for the
 * outermost call and the matching End runs when the last call leaves, even on an exception.
 * ReadOnly turns every write call into a silent no-op. CCustomIniFileProperties implements the
 * hooks over an IniFile and turns format errors from its write calls into EInOutError.
 * CIniFileProperties owns the IniFile it uses.
 */
#include "framework7/rtl/properties.h"

#include "fwformats/format_error.h"
#include "delphi/conversions.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/file_utils.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/resources.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/type_info.h"

namespace fw7 {

namespace {
// Runs f between enter and leave; leave runs also when f raises.
template <class F>
auto Bracketed(CProperties& p, void (CProperties::*enter)(), void (CProperties::*leave)(), F f) {
  (p.*enter)();
  try {
    // if constexpr lets one template serve hooks that return nothing as well as hooks that return
    // a value.
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      (p.*leave)();
    } else {
      auto result = f();
      (p.*leave)();
      return result;
    }
  } catch (...) {
    (p.*leave)();
    // The original exception continues after leave has run.
    throw;
  }
}
template <class F>
auto InRead(CProperties& p, F f) {
  return Bracketed(p, &CProperties::EnterRead, &CProperties::LeaveRead, f);
}
template <class F>
auto InWrite(CProperties& p, F f) {
  return Bracketed(p, &CProperties::EnterWrite, &CProperties::LeaveWrite, f);
}
}  // namespace

void CProperties::EnterRead() {
  // Nested reads, such as ReadPersistent calling ReadString, only raise the count from 1 to 2, so
  // BeginRead runs once.
  if (++readCount_ == 1) BeginRead();
}

void CProperties::LeaveRead() {
  // An unmatched leave at zero does nothing instead of driving the count negative.
  if (readCount_ > 0 && --readCount_ == 0) EndRead();
}

void CProperties::EnterWrite() {
  if (++writeCount_ == 1) BeginWrite();
}

void CProperties::LeaveWrite() {
  if (writeCount_ > 0 && --writeCount_ == 0) EndWrite();
}


bool CProperties::SectionExists(const std::string& section) { return InRead(*this, [&] { return DoSectionExists(section); }); }

bool CProperties::ValueExists(const std::string& section, const std::string& key) {
  return InRead(*this, [&] { return DoValueExists(section, key); });
}

void CProperties::EraseSection(const std::string& section) {
  if (!ReadOnly) InWrite(*this, [&] { DoEraseSection(section); });
}

void CProperties::DeleteKey(const std::string& section, const std::string& key) {
  if (!ReadOnly) InWrite(*this, [&] { DoDeleteKey(section, key); });
}

void CProperties::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (!ReadOnly) InWrite(*this, [&] { DoWriteString(section, key, value); });
}

void CProperties::ReadString(const std::string& section, const std::string& key, std::string& value,
                             const std::string& defaultValue) {
  ReadStringEx(section, key, value, 0, defaultValue);
}

void CProperties::ReadStringEx(const std::string& section, const std::string& key, std::string& value,
                               std::uint32_t flags, const std::string& defaultValue) {
  InRead(*this, [&] { DoReadString(section, key, value, defaultValue); });
  // Unless KeepComment is set, the text from the first CommentChar on is cut and the rest is
  // trimmed; with ';', for example, "10 ; max" becomes "10". A null CommentChar turns this off. A
  // returned default value is cut too.
  if (!(flags & KeepComment) && CommentChar != '\0') {
    const auto at = value.find(CommentChar);
    if (at != std::string::npos) value = Trim(value.substr(0, at));
  }
  // Applied after the cut, so a value made only of a comment also falls back to the default.
  if ((flags & DefaultIfEmpty) && value.empty()) value = defaultValue;
}

std::int32_t CProperties::ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) {
  std::string text;
  ReadString(section, key, text);
  // "0x1F" becomes "$1F" before parsing. A bare "0x" is left as it is, and text that does not
  // parse gives defaultValue.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
  return StrToIntDef(text, defaultValue);
}

void CProperties::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, IntToStr(value));
}

void CProperties::WritePersistent(const std::string& section, TObject* obj) {
  if (!obj) return;
  InWrite(*this, [&] {
    // Walks the class's property list and skips any property whose stored test returns false. A
    // class-typed property is written under a nested section, e.g. "Main.Font", or not at all when
    // it holds null.
    for (const TPropInfo& p : obj->GetClass().Properties().items) {
      if (p.stored && !p.stored(*obj)) continue;
      if (p.type->kind == TTypeKind::tkClass) {
        if (TObject* value = p.getObj(*obj)) WritePersistent(section + "." + p.name, value);
      } else {
        WriteString(section, p.name, GetPropValueText(*obj, &p));
      }
    }
  });
}

void CProperties::ReadPersistent(const std::string& section, TObject* obj) {
  if (!obj) return;
  InRead(*this, [&] {
    for (const TPropInfo& p : obj->GetClass().Properties().items) {
      if (p.stored && !p.stored(*obj)) continue;
      if (p.type->kind == TTypeKind::tkClass) {
        if (TObject* value = p.getObj(*obj)) ReadPersistent(section + "." + p.name, value);
      } else {
        std::string text;
        // The property's current text serves as the default, so a missing key writes back the
        // value the property already has.
        ReadString(section, p.name, text, GetPropValueText(*obj, &p));
        SetPropValueText(*obj, &p, text);
      }
    }
  });
}


// CCustomIniFileProperties

template <class F>
void CCustomIniFileProperties::Guarded(F f) {
  try {
    f();
  } catch (const fwformats::FormatError& e) {
    throw EInOutError(e.what());
  }
}

namespace {
void AssertNames(const std::string& section, const std::string& key) {
  // An empty section or key raises an assertion tagged with KuProperties.
  if (section.empty() || key.empty()) AssertionFailed(res::SAssertionFailure, "KuProperties");
}
}  // namespace

bool CCustomIniFileProperties::DoSectionExists(const std::string& section) { return iniFile_->SectionExists(section); }

void CCustomIniFileProperties::DoEraseSection(const std::string& section) {
  Guarded([&] { iniFile_->EraseSection(section); });
}

bool CCustomIniFileProperties::DoValueExists(const std::string& section, const std::string& key) {
  return iniFile_->ValueExists(section, key);
}

void CCustomIniFileProperties::DoDeleteKey(const std::string& section, const std::string& key) {
  Guarded([&] { iniFile_->DeleteKey(section, key); });
}

void CCustomIniFileProperties::DoWriteString(const std::string& section, const std::string& key,
                                             const std::string& value) {
  AssertNames(section, key);
  Guarded([&] { iniFile_->WriteString(section, key, value); });
}

void CCustomIniFileProperties::DoReadString(const std::string& section, const std::string& key, std::string& value,
                                            const std::string& defaultValue) {
  AssertNames(section, key);
  value = iniFile_->ReadString(section, key, defaultValue);
}

void CCustomIniFileProperties::Flush() { iniFile_->UpdateFile(); }

void CCustomIniFileProperties::Refresh() { iniFile_->UpdateFile(); }

// CIniFileProperties

CIniFileProperties::CIniFileProperties(const std::string& fileName)
    : CCustomIniFileProperties(nullptr), ownFile_(std::make_unique<fwformats::IniFile>(fileName)) {
  // The base is given null because ownFile_ is created after the base. The file is attached here
  // and lives as long as this object.
  SetIniFile(ownFile_.get());
}

CIniFileProperties* CIniFileProperties::CreateInFolder(const std::string& fileName) {
  const std::string folder = CPath::ExtractFilePath(fileName);
  std::string full;
  // Creates the file's folder first when the name has one; the full path that Ensure reports is
  // not used.
  if (!folder.empty()) CDirectory::Ensure(folder, full);
  return New<CIniFileProperties>(fileName);
}

}  // namespace fw7
