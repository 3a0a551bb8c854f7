// The binary object stream (unit KuSerialization): values and whole objects
// (their stored published properties, then custom data) written to and read
// from a platform stream the caller owns, with length-prefixed blocks a
// reader can skip. A second reader fills objects from a markup tag tree.
// Every length and count read is checked against the bytes left before
// anything is allocated.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/date_time.h"
#include "delphi/streams.h"
#include "framework6/rtl/lists.h"
#include "framework6/rtl/markup.h"
#include "framework6/rtl/type_info.h"

namespace fw6 {

class CAbstractDataOutput;
class CAbstractDataInput;
class CAbstractObjectOutput;
class CAbstractObjectInput;
class CAbstractMLDataInput;

// Implemented by objects that append data of their own after their
// published properties (the persistent base and the buffer).
class IPersistentData : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{3DDAE719-0E33-11D4-92BD-00105A1FF090}");
  virtual void WriteObjectData(CAbstractObjectOutput& output) = 0;
  virtual void ReadObjectData(CAbstractObjectInput& input) = 0;
  virtual void WriteObjectDataMode(int mode, CAbstractObjectOutput& output) = 0;
  virtual void ReadObjectDataMode(int mode, CAbstractMLDataInput& input) = 0;

 protected:
  ~IPersistentData() = default;
};

// The value encodings of the stream, on top of Write.
class CAbstractDataOutput : public CObject {
  DELPHI_CLASS(CAbstractDataOutput, CObject)

 public:
  static constexpr TGUID IID = GuidOf("{3DDAE713-0E33-11D4-92BD-00105A1FF090}");

  virtual void BeginBlock() = 0;
  virtual void EndBlock() = 0;
  // Bytes written.
  virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
  // All of count or CSerializeException.
  void WriteBuffer(const void* buffer, std::int32_t count);
  void WriteBoolean(bool value);
  void WriteByte(std::uint8_t value);
  void WriteChar(char value);
  // 10 bytes, x87 extended precision.
  void WriteExtended(double value);
  void WriteDouble(double value);
  void WriteSingle(float value);
  void WriteInt64(std::int64_t value);
  // Tag 0 + 1 byte, tag 1 + 2 bytes or tag 2 + 4 bytes.
  void WriteCompactInteger(std::int32_t value);
  void WriteInteger(std::int32_t value);
  void WriteString(const std::string& value);
  void WriteStrings(const TStrings& value);
  // The string encoding followed by CR LF.
  void WriteLine(const std::string& value);
  void WriteSmallInt(std::int16_t value);
  void WriteShortInt(std::int8_t value);
  void WriteComp(double value);
  void WriteDateTime(delphi::TDateTime value);
};

class CAbstractDataInput : public CObject {
  DELPHI_CLASS(CAbstractDataInput, CObject)

 public:
  static constexpr TGUID IID = GuidOf("{3DDAE714-0E33-11D4-92BD-00105A1FF090}");

  virtual void BeginBlock() = 0;
  virtual void EndBlock() = 0;
  // Bytes read.
  virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
  // All of count or CSerializeException.
  void ReadBuffer(void* buffer, std::int32_t count);
  bool ReadBoolean();
  std::uint8_t ReadByte();
  char ReadChar();
  double ReadExtended();
  double ReadDouble();
  float ReadSingle();
  std::int64_t ReadInt64();
  // Any tag but 0, 1 and 2 gives 0 and reads nothing more.
  std::int32_t ReadCompactInteger();
  std::int32_t ReadInteger();
  // Bytes skipped.
  virtual std::int64_t Skip(std::int64_t count) = 0;
  // A length below 0 or beyond the bytes left raises CSerializeException.
  std::string ReadString();
  void ReadStrings(TStrings& value);
  // Raw bytes up to a CR; CR and LF are dropped; no CR before the end gives "".
  std::string ReadLine();
  std::int16_t ReadSmallInt();
  std::int8_t ReadShortInt();
  double ReadComp();
  delphi::TDateTime ReadDateTime();

  // The bytes a read can still deliver (to the block end inside a block).
  virtual std::int64_t Remaining() = 0;

 protected:
  // A length or count read from the stream: 0..limit, else CSerializeException.
  std::int32_t CheckedLength(std::int32_t length, std::int64_t limit);
};

class CAbstractObjectOutput : public CAbstractDataOutput {
  DELPHI_CLASS(CAbstractObjectOutput, CAbstractDataOutput)

 public:
  static constexpr TGUID IID = GuidOf("{3DDAE715-0E33-11D4-92BD-00105A1FF090}");

  // Pushes the object unless it is already the top.
  virtual void BeginObject(TObject* obj);
  // Pops the object when it is the top.
  virtual void EndObject(TObject* obj);
  // Nothing for none; an object already being written fails "Recursive data output".
  virtual void WriteObject(TObject* obj) = 0;
  virtual void WriteProperty(TObject& obj, const TPropInfo* info) = 0;
  virtual void Push(TObject* obj) = 0;
  virtual TObject* Pop() = 0;
  virtual TObject* Top() const = 0;
};

class CAbstractObjectInput : public CAbstractDataInput {
  DELPHI_CLASS(CAbstractObjectInput, CAbstractDataInput)

 public:
  static constexpr TGUID IID = GuidOf("{3DDAE716-0E33-11D4-92BD-00105A1FF090}");

  virtual void BeginObject(TObject* obj);
  virtual void EndObject(TObject* obj);
  // Fills an existing object; nothing for none.
  virtual void ReadObject(TObject* obj) = 0;
  virtual void ReadProperty(TObject& obj, const TPropInfo* info) = 0;
  virtual void Push(TObject* obj) = 0;
  virtual TObject* Pop() = 0;
  virtual TObject* Top() const = 0;
};

class CObjectOutput : public CAbstractObjectOutput {
  DELPHI_CLASS(CObjectOutput, CAbstractObjectOutput)

 public:
  // The stream must outlive the output.
  explicit CObjectOutput(delphi::TStream* stream);

  void BeginBlock() override;
  // A block over 65535 bytes raises (its length cannot be stored).
  void EndBlock() override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  void WriteObject(TObject* obj) override;
  void WriteProperty(TObject& obj, const TPropInfo* info) override;
  void Push(TObject* obj) override;
  TObject* Pop() override;
  TObject* Top() const override;

 private:
  delphi::TStream* stream_;
  int blockMode_ = 0;
  std::int64_t blockStart_ = -1;
  TOwned<CObjectStack> objects_;
};

class CObjectInput : public CAbstractObjectInput {
  DELPHI_CLASS(CObjectInput, CAbstractObjectInput)

 public:
  explicit CObjectInput(delphi::TStream* stream);

  void BeginBlock() override;
  // Continues after the block, whatever was left unread.
  void EndBlock() override;
  // Inside a block, a read past its end reads nothing and returns 0.
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int64_t Skip(std::int64_t count) override;
  std::int64_t Remaining() override;
  void ReadObject(TObject* obj) override;
  void ReadProperty(TObject& obj, const TPropInfo* info) override;
  void Push(TObject* obj) override;
  TObject* Pop() override;
  TObject* Top() const override;

 private:
  delphi::TStream* stream_;
  int blockMode_ = 0;
  std::int64_t blockEnd_ = 0;
  TOwned<CObjectStack> objects_;
};

// Typed values by name from the current element of a markup tree.
class CAbstractMLDataInput : public CObject {
  DELPHI_CLASS(CAbstractMLDataInput, CObject)

 public:
  static constexpr TGUID IID = GuidOf("{3DDAE718-0E33-11D4-92BD-00105A1FF090}");

  // The value text of the attribute or child element of that name.
  virtual std::string ReadText(const std::string& name) = 0;
  // 0 when the text is no number.
  std::int32_t ReadInteger(const std::string& name);
  // Read as 32 bits and widened.
  std::int64_t ReadInt64(const std::string& name);
  // True for "1" or "true" in any case.
  bool ReadBoolean(const std::string& name);
  // The first character or 0.
  char ReadChar(const std::string& name);
  // The text as comma text.
  void ReadStrings(const std::string& name, TStrings& value);
  // 0 when the text does not convert.
  double ReadFloat(const std::string& name);
  delphi::TDateTime ReadDateTime(const std::string& name);
};

class CAbstractMLObjectInput : public CAbstractMLDataInput {
  DELPHI_CLASS(CAbstractMLObjectInput, CAbstractMLDataInput)

 public:
  static constexpr TGUID IID = GuidOf("{3DDAE71C-0E33-11D4-92BD-00105A1FF090}");

  // Element access, supplied by the XML units.
  virtual CMLTag* CurrentTag() const = 0;
  // Reads the current element's child `index` into obj.
  virtual void ReadObjectAt(int mode, int index, TObject* obj) = 0;
  // Fills an existing object from the current element.
  virtual void ReadObject(int mode, TObject* obj) = 0;
};

// The markup object reader over a CMLTag tree it does not own.
class CMLObjectInput : public CAbstractMLObjectInput {
  DELPHI_CLASS(CMLObjectInput, CAbstractMLObjectInput)

 public:
  explicit CMLObjectInput(CMLTag* root);

  CMLTag* Root() const { return root_; }
  CMLTag* CurrentTag() const override { return current_; }
  std::string ReadText(const std::string& name) override;
  void ReadObjectAt(int mode, int index, TObject* obj) override;
  void ReadObject(int mode, TObject* obj) override;
  virtual void BeginObject(TObject* obj);
  virtual void EndObject(TObject* obj);

 protected:
  void SetCurrentTag(CMLTag* tag) { current_ = tag; }

 private:
  void SetFromText(TObject& obj, const TPropInfo* info, const std::string& text);

  CMLTag* root_;
  CMLTag* current_;
  TOwned<CObjectStack> objects_;
};

}  // namespace fw6
