/*
 * Encodes primitive values as little-endian bytes, with compact integers and length-prefixed
 * strings, over the abstract Write and Read supplied by derived streams. CObjectOutput writes an
 * object's stored published properties as name and value pairs followed by its IPersistentData
 * data, and CObjectInput reads the same layout back while checking lengths and ordinals. Both keep
 * a stack of objects in progress and fail an assertion on a cycle. BeginBlock and EndBlock must
 * alternate, and each block is prefixed by a two-byte length. CMLObjectInput instead fills objects
 * from a tag tree, matching attributes and child elements to property names.
 */
#include "framework6/rtl/serialization.h"

#include <array>
#include <cstring>
#include <limits>

#include "delphi/conversions.h"
#include "delphi/format.h"
#include "delphi/resources.h"
#include "delphi/text_utils.h"
#include "extended_float.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/sys_utils.h"

namespace fw6 {

namespace {

constexpr const char* kUnit = "KuSerialization";
// Capacity handed to every object stack created here.
constexpr std::int32_t kLargestStack = std::numeric_limits<std::int32_t>::max();

// Writes the low sizeof(T) bytes least significant first; a negative signed value is sign-extended
// before that, so -2 as int16 gives FE FF.
template <class T>
void PutLittle(CAbstractDataOutput& out, T value) {
  std::array<std::uint8_t, sizeof(T)> bytes;
  auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = std::uint8_t(bits >> (8 * i));
  out.WriteBuffer(bytes.data(), sizeof(T));
}

// Reassembles the bytes least significant first and narrows to T, reversing PutLittle byte for
// byte.
template <class T>
T GetLittle(CAbstractDataInput& in) {
  std::array<std::uint8_t, sizeof(T)> bytes;
  in.ReadBuffer(bytes.data(), sizeof(T));
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= std::uint64_t(bytes[i]) << (8 * i);
  return static_cast<T>(bits);
}

// Copies a float's bit pattern into an equally sized integer so it can go through PutLittle;
// FromBits reverses the copy.
template <class F, class I>
I BitsOf(F value) {
  I bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

template <class F, class I>
F FromBits(I bits) {
  F value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Throws with the class name and the block mode the call required.
[[noreturn]] void SafeModeExpected(const TObject& self, int mode) {
  throw CSerializeException(std::string(self.ClassName()) + ": " + delphi::Format(res::SSafeModeExpected, mode));
}

// The number of members or values of an enumeration or set type; 0 when unknown.
int OrdinalRange(const TPropInfo* info) { return info->type ? int(info->type->names.size()) : 0; }

// Enumerations must lie in 0..range-1, and sets with fewer than 32 members may use only their low
// range bits: with 3 members, 5 (101) passes and 8 (1000) throws. Ordinals with an unknown range
// are not checked.
std::int64_t CheckedOrdinal(const TPropInfo* info, TPropertyDataType type, std::int32_t value) {
  const int range = OrdinalRange(info);
  bool valid = true;
  if (type == pdtEnumeration && range > 0) valid = value >= 0 && value < range;
  if (type == pdtSet && range > 0 && range < 32) valid = (std::uint32_t(value) >> range) == 0;
  if (!valid) throw CSerializeException(delphi::Format(res::SInvalidOrdinal, value, info->name));
  return value;
}

// Delphi's comma text: items split at commas and blanks; a double-quoted item
// keeps them, with "" for a quote.
void SetCommaText(TStrings& strings, const std::string& text) {
  // The list is cleared first, so the parsed items replace its old content; updates are batched.
  strings.BeginUpdate();
  strings.Clear();
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && std::uint8_t(text[i]) <= ' ') ++i;
  };
  skipBlanks();
  // For the text a, "b c", the loop yields a, then b c, then an empty last item.
  while (i < text.size()) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      // An unclosed quote takes the rest of the text.
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < text.size() && std::uint8_t(text[i]) > ' ' && text[i] != ',') item += text[i++];
    }
    strings.Add(item);
    skipBlanks();
    if (i < text.size() && text[i] == ',') {
      ++i;
      skipBlanks();
      // A comma that ends the text adds one empty item.
      if (i == text.size()) strings.Add("");
    }
  }
  strings.EndUpdate();
}

// Runs the body between begin and end object; a failure ends the object too,
// so the reader or writer stays usable.
template <class Io, class F>
void InObject(Io& io, TObject* obj, F body) {
  io.BeginObject(obj);
  try {
    body();
  } catch (...) {
    io.EndObject(obj);
    throw;
  }
  io.EndObject(obj);
}

bool HasPublishedProperties(const TObject& obj) { return !obj.GetClass().Properties().items.empty(); }

}  // namespace

// CAbstractDataOutput

void CAbstractDataOutput::WriteBuffer(const void* buffer, std::int32_t count) {
  // Any short write throws, so callers never see a partial count.
  if (Write(buffer, count) != count) throw CSerializeException();
}

// Booleans are stored as one byte, 1 or 0.
void CAbstractDataOutput::WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }
void CAbstractDataOutput::WriteByte(std::uint8_t value) { WriteBuffer(&value, 1); }
void CAbstractDataOutput::WriteChar(char value) { WriteBuffer(&value, 1); }

// Stored as the ten bytes from EncodeExtended and read back by ReadExtended.
void CAbstractDataOutput::WriteExtended(double value) {
  const auto bytes = EncodeExtended(value);
  WriteBuffer(bytes.data(), 10);
}

void CAbstractDataOutput::WriteDouble(double value) { PutLittle(*this, BitsOf<double, std::uint64_t>(value)); }
void CAbstractDataOutput::WriteSingle(float value) { PutLittle(*this, BitsOf<float, std::uint32_t>(value)); }
void CAbstractDataOutput::WriteInt64(std::int64_t value) { PutLittle(*this, value); }

// A tag byte picks the width: 0 for one byte, 1 for two, 2 for four. For example, 300 is written
// as 01 2C 01, three bytes in all.
void CAbstractDataOutput::WriteCompactInteger(std::int32_t value) {
  if (value >= -128 && value <= 127) {
    WriteByte(0);
    PutLittle(*this, std::int8_t(value));
  } else if (value >= -32768 && value <= 32767) {
    WriteByte(1);
    PutLittle(*this, std::int16_t(value));
  } else {
    WriteByte(2);
    PutLittle(*this, value);
  }
}

void CAbstractDataOutput::WriteInteger(std::int32_t value) { PutLittle(*this, value); }

// Lengths over the 32-bit limit throw before anything is written; an empty string is written as
// its compact length alone.
void CAbstractDataOutput::WriteString(const std::string& value) {
  if (value.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
    throw CSerializeException(delphi::Format(res::SInvalidStreamLength, -1));
  const auto n = static_cast<std::int32_t>(value.size());
  WriteCompactInteger(n);
  if (n) WriteBuffer(value.data(), n);
}

// A compact count, followed by each string in the form WriteString gives it.
void CAbstractDataOutput::WriteStrings(const TStrings& value) {
  WriteCompactInteger(value.Count());
  for (int i = 0; i < value.Count(); ++i) WriteString(value.Get(i));
}

// The line keeps WriteString's length prefix and is then followed by CR LF.
void CAbstractDataOutput::WriteLine(const std::string& value) {
  WriteString(value);
  WriteBuffer("\r\n", 2);
}

void CAbstractDataOutput::WriteSmallInt(std::int16_t value) { PutLittle(*this, value); }
void CAbstractDataOutput::WriteShortInt(std::int8_t value) { PutLittle(*this, value); }
// The static cast drops any fraction toward zero.
void CAbstractDataOutput::WriteComp(double value) { WriteInt64(static_cast<std::int64_t>(value)); }
void CAbstractDataOutput::WriteDateTime(delphi::TDateTime value) { WriteDouble(value); }

// CAbstractDataInput

void CAbstractDataInput::ReadBuffer(void* buffer, std::int32_t count) {
  // A short read throws; inside a block, Read returns 0 for reads that would cross the block's
  // end, and those land here too.
  if (Read(buffer, count) != count) throw CSerializeException();
}

bool CAbstractDataInput::ReadBoolean() { return ReadByte() != 0; }

std::uint8_t CAbstractDataInput::ReadByte() {
  std::uint8_t value = 0;
  ReadBuffer(&value, 1);
  return value;
}

char CAbstractDataInput::ReadChar() { return static_cast<char>(ReadByte()); }

double CAbstractDataInput::ReadExtended() {
  std::array<std::uint8_t, 10> bytes;
  ReadBuffer(bytes.data(), 10);
  return DecodeExtended(bytes);
}

double CAbstractDataInput::ReadDouble() { return FromBits<double>(GetLittle<std::uint64_t>(*this)); }
float CAbstractDataInput::ReadSingle() { return FromBits<float>(GetLittle<std::uint32_t>(*this)); }
std::int64_t CAbstractDataInput::ReadInt64() { return GetLittle<std::int64_t>(*this); }

// Mirrors WriteCompactInteger; a tag other than 0, 1 or 2 yields 0 and consumes only the tag byte.
std::int32_t CAbstractDataInput::ReadCompactInteger() {
  switch (ReadByte()) {
    case 0: return GetLittle<std::int8_t>(*this);
    case 1: return GetLittle<std::int16_t>(*this);
    case 2: return GetLittle<std::int32_t>(*this);
    default: return 0;
  }
}

std::int32_t CAbstractDataInput::ReadInteger() { return GetLittle<std::int32_t>(*this); }

// Rejects negative lengths and any length above limit, so a damaged length throws before a buffer
// is sized from it.
std::int32_t CAbstractDataInput::CheckedLength(std::int32_t length, std::int64_t limit) {
  if (length < 0 || length > limit) throw CSerializeException(delphi::Format(res::SInvalidStreamLength, length));
  return length;
}

std::string CAbstractDataInput::ReadString() {
  // The length may not exceed the bytes left in the stream or in the current block.
  const std::int32_t n = CheckedLength(ReadCompactInteger(), Remaining());
  std::string value(std::size_t(n), '\0');
  if (n) ReadBuffer(value.data(), n);
  return value;
}

void CAbstractDataInput::ReadStrings(TStrings& value) {
  // Every string takes at least its two length bytes.
  const std::int32_t count = CheckedLength(ReadCompactInteger(), Remaining() / 2);
  value.BeginUpdate();
  value.Clear();
  for (std::int32_t i = 0; i < count; ++i) value.Add(ReadString());
  value.EndUpdate();
}

// Reads raw bytes, not length-prefixed strings, until a CR. LFs are dropped, and reaching the end
// of input returns an empty string even if bytes were already collected.
std::string CAbstractDataInput::ReadLine() {
  std::string line;
  for (;;) {
    char c = 0;
    if (Read(&c, 1) != 1) return {};
    if (c == '\r') return line;
    if (c != '\n') line += c;
  }
}

std::int16_t CAbstractDataInput::ReadSmallInt() { return GetLittle<std::int16_t>(*this); }
std::int8_t CAbstractDataInput::ReadShortInt() { return GetLittle<std::int8_t>(*this); }
double CAbstractDataInput::ReadComp() { return static_cast<double>(ReadInt64()); }
delphi::TDateTime CAbstractDataInput::ReadDateTime() { return ReadDouble(); }

// Object output and input bases

void CAbstractObjectOutput::BeginObject(TObject* obj) {
  if (Top() != obj) Push(obj);
}

void CAbstractObjectOutput::EndObject(TObject* obj) {
  if (Top() == obj) Pop();
}

// Same push-and-pop rule as the output side.
void CAbstractObjectInput::BeginObject(TObject* obj) {
  if (Top() != obj) Push(obj);
}

void CAbstractObjectInput::EndObject(TObject* obj) {
  if (Top() == obj) Pop();
}

// CObjectOutput

CObjectOutput::CObjectOutput(delphi::TStream* stream)
    : stream_(stream), objects_(New<CObjectStack>(kLargestStack)) {}

// Blocks do not nest. A two-byte placeholder is written at the current position and EndBlock later
// patches it with the length, so the stream must be seekable.
void CObjectOutput::BeginBlock() {
  if (blockMode_ != 0) SafeModeExpected(*this, 0);
  blockStart_ = stream_->Position();
  WriteSmallInt(0);
  blockMode_ = 1;
}

void CObjectOutput::EndBlock() {
  if (blockMode_ != 1) SafeModeExpected(*this, 1);
  blockMode_ = 0;
  const std::int64_t end = stream_->Position();
  // The length excludes the placeholder: a block started at 10 and ended at 112 records 100.
  // Anything over 65535 throws.
  std::int64_t length = end - blockStart_ - 2;
  if (length < 0) length = 0;
  if (length > 0xFFFF) throw CSerializeException(delphi::Format(res::SBlockTooLarge, std::int32_t(length)));
  stream_->Seek(blockStart_, delphi::TSeekOrigin::soBeginning);
  WriteSmallInt(static_cast<std::int16_t>(std::uint16_t(length)));
  // Writing resumes at the stream's end after the patch.
  stream_->Seek(0, delphi::TSeekOrigin::soEnd);
  blockStart_ = -1;
}

std::int32_t CObjectOutput::Write(const void* buffer, std::int32_t count) {
  // A zero count writes nothing and still satisfies WriteBuffer; a negative count makes
  // WriteBuffer throw.
  if (count <= 0) return 0;
  return static_cast<std::int32_t>(stream_->Write(buffer, count));
}

// A null object writes nothing; an object already on the stack means a cycle and fails an
// assertion.
void CObjectOutput::WriteObject(TObject* obj) {
  if (!obj) return;
  if (objects_->IndexOf(obj) >= 0) delphi::AssertionFailed(res::SRecursiveDataOutput, kUnit);
  InObject(*this, obj, [&] {
    if (HasPublishedProperties(*obj)) {
      std::vector<const TPropInfo*> stored;
      for (const TPropInfo& p : obj->GetClass().Properties().items)
        if (IsStoredProperty(*obj, &p)) stored.push_back(&p);
      // The count covers only stored properties, and ReadObject loops exactly that many times.
      WriteCompactInteger(static_cast<std::int32_t>(stored.size()));
      for (const TPropInfo* p : stored) WriteProperty(*obj, p);
    }
    // IPersistentData output follows the properties, inside the same begin and end object.
    if (auto data = Supports<IPersistentData>(obj)) data->WriteObjectData(*this);
  });
}

void CObjectOutput::WriteProperty(TObject& obj, const TPropInfo* info) {
  // Each entry is the name, then a value whose form depends on the property type. Other types
  // write only the name, and ReadProperty reads nothing more for them.
  WriteString(info->name);
  switch (const TPropertyDataType type = PropertyDataTypeOf(info)) {
    case pdtString: WriteString(GetStrProp(obj, info)); break;
    case pdtInteger:
    case pdtEnumeration:
    case pdtSet: WriteCompactInteger(static_cast<std::int32_t>(GetOrdProp(obj, info))); break;
    case pdtFloat: WriteExtended(GetFloatProp(obj, info)); break;
    case pdtChar: WriteByte(static_cast<std::uint8_t>(GetCharProp(obj, info))); break;
    case pdtInt64: WriteInt64(GetInt64Prop(obj, info)); break;
    case pdtObject: {
      TObject* sub = GetObjectProp(obj, info);
      // A presence flag comes before the nested object so the reader knows whether one follows.
      WriteBoolean(sub != nullptr);
      if (sub) WriteObject(sub);
      break;
    }
    default: (void)type; break;
  }
}

// Entries are labelled with the class name, or with an empty one for null.
void CObjectOutput::Push(TObject* obj) { objects_->Push(obj, obj ? obj->ClassName() : ""); }
TObject* CObjectOutput::Pop() { return objects_->Pop(); }
// An empty stack reports nullptr as its top, so the first BeginObject always pushes.
TObject* CObjectOutput::Top() const { return objects_->IsEmpty() ? nullptr : objects_->Peek(); }

// CObjectInput

CObjectInput::CObjectInput(delphi::TStream* stream) : stream_(stream), objects_(New<CObjectStack>(kLargestStack)) {}

void CObjectInput::BeginBlock() {
  if (blockMode_ != 0) SafeModeExpected(*this, 0);
  // The length is read as unsigned, so the full 0..65535 range written by EndBlock is recovered.
  const auto length = static_cast<std::uint16_t>(ReadSmallInt());
  blockEnd_ = stream_->Position() + length;
  blockMode_ = 1;
}

void CObjectInput::EndBlock() {
  if (blockMode_ != 1) SafeModeExpected(*this, 1);
  blockMode_ = 0;
  // Jumps to the recorded end whether or not the body read every byte, so any unread trailing data
  // in the block is skipped.
  stream_->Seek(blockEnd_, delphi::TSeekOrigin::soBeginning);
}

std::int32_t CObjectInput::Read(void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  // Inside a block, a read that would cross its end returns 0 and reads nothing.
  if (blockMode_ == 1 && stream_->Position() + count > blockEnd_) return 0;
  return static_cast<std::int32_t>(stream_->Read(buffer, count));
}

// Counts the bytes left up to the stream's size, or up to the block's end when that comes first;
// the result is never negative.
std::int64_t CObjectInput::Remaining() {
  const std::int64_t position = stream_->Position();
  std::int64_t end = stream_->Size();
  if (blockMode_ == 1 && blockEnd_ < end) end = blockEnd_;
  return end > position ? end - position : 0;
}

// Moves forward by at most Remaining bytes and returns how many were skipped.
std::int64_t CObjectInput::Skip(std::int64_t count) {
  if (count <= 0) return 0;
  const std::int64_t n = std::min(count, Remaining());
  stream_->Seek(n, delphi::TSeekOrigin::soCurrent);
  return n;
}

void CObjectInput::ReadObject(TObject* obj) {
  if (!obj) return;
  if (objects_->IndexOf(obj) >= 0) delphi::AssertionFailed(res::SRecursiveDataInput, kUnit);
  InObject(*this, obj, [&] {
    if (HasPublishedProperties(*obj)) {
      // Every entry takes at least its name's two length bytes.
      const std::int32_t count = CheckedLength(ReadCompactInteger(), Remaining() / 2);
      for (std::int32_t i = 0; i < count; ++i) {
        const std::string name = ReadString();
        const TPropInfo* info = FindProperty(obj->GetClass(), name);
        // A property name the class lacks throws an EListError with index -1; it is not skipped.
        if (!info) throw delphi::EListError(delphi::Format(delphi::res::SListIndexError, -1));
        ReadProperty(*obj, info);
      }
    }
    if (auto data = Supports<IPersistentData>(obj)) data->ReadObjectData(*this);
  });
}

void CObjectInput::ReadProperty(TObject& obj, const TPropInfo* info) {
  switch (const TPropertyDataType type = PropertyDataTypeOf(info)) {
    case pdtString: SetStrProp(obj, info, ReadString()); break;
    case pdtInteger:
    case pdtEnumeration:
    // Ordinals are range-checked against the property's type before being set.
    case pdtSet: SetOrdProp(obj, info, CheckedOrdinal(info, type, ReadCompactInteger())); break;
    case pdtFloat: SetFloatProp(obj, info, ReadExtended()); break;
    case pdtChar: SetCharProp(obj, info, ReadByte()); break;
    case pdtInt64: SetInt64Prop(obj, info, ReadInt64()); break;
    case pdtObject:
      if (ReadBoolean()) {
        // The value is read into the sub-object the getter returns; no object is created here.
        TObject* sub = GetObjectProp(obj, info);
        CheckNull(sub);
        ReadObject(sub);
      }
      break;
    default: break;
  }
}

void CObjectInput::Push(TObject* obj) { objects_->Push(obj, obj ? obj->ClassName() : ""); }
TObject* CObjectInput::Pop() { return objects_->Pop(); }
TObject* CObjectInput::Top() const { return objects_->IsEmpty() ? nullptr : objects_->Peek(); }

// CAbstractMLDataInput

std::int32_t CAbstractMLDataInput::ReadInteger(const std::string& name) { return delphi::StrToIntDef(ReadText(name), 0); }

// Goes through ReadInteger, so the text is parsed into 32 bits and unparsable text gives 0.
std::int64_t CAbstractMLDataInput::ReadInt64(const std::string& name) { return ReadInteger(name); }

// Only "1", or "true" in any case, reads as true; everything else, including empty text, is false.
bool CAbstractMLDataInput::ReadBoolean(const std::string& name) {
  const std::string text = ReadText(name);
  return text == "1" || delphi::SameText(text, "true");
}

// Only the first character is used; empty text gives NUL.
char CAbstractMLDataInput::ReadChar(const std::string& name) {
  const std::string text = ReadText(name);
  return text.empty() ? '\0' : text[0];
}

// Parsed as comma text, so blanks and commas split items unless they are quoted.
void CAbstractMLDataInput::ReadStrings(const std::string& name, TStrings& value) { SetCommaText(value, ReadText(name)); }

// Text that does not parse as a number gives 0.
double CAbstractMLDataInput::ReadFloat(const std::string& name) {
  double value = 0;
  return delphi::TryStrToFloat(ReadText(name), value) ? value : 0;
}

// Likewise, text that does not parse as a date and time gives 0.
delphi::TDateTime CAbstractMLDataInput::ReadDateTime(const std::string& name) {
  delphi::TDateTime value = 0;
  return delphi::TryStrToDateTime(ReadText(name), value) ? value : 0;
}

// CMLObjectInput

CMLObjectInput::CMLObjectInput(CMLTag* root)
    : root_(root), current_(root), objects_(New<CObjectStack>(kLargestStack)) {}

// An attribute wins over a child element of the same name. With neither, or with no current
// element, the text is empty.
std::string CMLObjectInput::ReadText(const std::string& name) {
  if (!current_) return {};
  const CStringList* attributes = current_->Attributes();
  const int at = attributes->IndexOfName(name);
  if (at >= 0) return attributes->ValueFromIndex(at);
  const int child = current_->IndexOfChild(name, false);
  return child >= 0 ? delphi::VarToStr(current_->Child(child)->Value) : std::string();
}

void CMLObjectInput::BeginObject(TObject* obj) {
  // As in the binary readers, a repeated begin for the object on top adds no entry.
  if (objects_->IsEmpty() || objects_->Peek() != obj) objects_->Push(obj, obj->ClassName());
}

void CMLObjectInput::EndObject(TObject* obj) {
  if (!objects_->IsEmpty() && objects_->Peek() == obj) objects_->Pop();
}

void CMLObjectInput::ReadObjectAt(int mode, int index, TObject* obj) {
  // current_ is moved to the child for the nested read and restored on both normal and exceptional
  // exit, so the caller's loop over children keeps its own element.
  CMLTag* saved = current_;
  current_ = current_->Child(index);
  try {
    ReadObject(mode, obj);
  } catch (...) {
    current_ = saved;
    throw;
  }
  current_ = saved;
}

void CMLObjectInput::SetFromText(TObject& obj, const TPropInfo* info, const std::string& text) {
  const TPropertyDataType type = PropertyDataTypeOf(info);
  // Only text that parses as an integer is range-checked here; anything else, such as member
  // names, falls through to SetPropertyText.
  if (type == pdtEnumeration || type == pdtSet) {
    // The same ordinal checks as the binary stream.
    std::int32_t ordinal = 0;
    if (delphi::TryStrToInt(text, ordinal)) return SetOrdProp(obj, info, CheckedOrdinal(info, type, ordinal));
  }
  SetPropertyText(obj, info, text);
}

void CMLObjectInput::ReadObject(int mode, TObject* obj) {
  // Nothing is read for a null object or when there is no current element.
  if (!obj || !current_) return;
  if (objects_->IndexOf(obj) >= 0) delphi::AssertionFailed(res::SRecursiveDataInput, kUnit);
  InObject(*this, obj, [&] {
    // A subclass's begin object may find no element for the object.
    if (!current_) return;
    const TClass& cls = obj->GetClass();
    const CStringList* attributes = current_->Attributes();
    // Attributes are matched to properties by name, and unknown names are ignored; an object-typed
    // attribute only fills a string list, through SetText.
    for (int i = 0; i < attributes->Count(); ++i) {
      const TPropInfo* info = FindProperty(cls, attributes->Names(i));
      if (!info) continue;
      const std::string value = attributes->ValueFromIndex(i);
      if (PropertyDataTypeOf(info) == pdtObject) {
        if (auto* strings = dynamic_cast<TStrings*>(GetObjectProp(*obj, info))) strings->SetText(value);
      } else {
        SetFromText(*obj, info, value);
      }
    }
    // Child elements are applied after attributes, so a child overrides an attribute of the same
    // name.
    for (int i = 0; i < current_->ChildCount(); ++i) {
      CMLTag* child = current_->Child(i);
      const TPropInfo* info = FindProperty(cls, child->Name);
      if (!info) continue;
      if (PropertyDataTypeOf(info) == pdtObject) {
        TObject* sub = GetObjectProp(*obj, info);
        if (!sub) continue;
        auto* strings = dynamic_cast<TStrings*>(sub);
        // A plain string list takes the element's text; other objects, including lists that
        // support IPersistentData, are read recursively from that child.
        if (strings && !Supports<IPersistentData>(sub))
          strings->SetText(delphi::VarToStr(child->Value));
        else
          ReadObjectAt(mode, i, sub);
      } else if (!child->Value.IsNull() && !child->Value.IsUnassigned()) {
        // Reached only for values that are neither null nor unassigned; other values leave the
        // property as it was.
        SetFromText(*obj, info, delphi::VarToStr(child->Value));
      }
    }
    // The read mode is passed on to the object's own data reader.
    if (auto data = Supports<IPersistentData>(obj)) data->ReadObjectDataMode(mode, *this);
  });
}

}  // namespace fw6
