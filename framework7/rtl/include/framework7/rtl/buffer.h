// A growable byte buffer with its two persistence forms (raw size and bytes,
// or one text property "Data" with the Base64 form).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework7/rtl/classes.h"
#include "delphi/streams.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

class IRawPersistent : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{F701DB76-3DB8-43AC-AA0A-6813998471F7}");
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;

 protected:
  ~IRawPersistent() = default;
};

// Named text properties written and read by a persistence stream.
class IPropertyWriter {
 public:
  virtual void WriteString(const std::string& name, const std::string& value) = 0;

 protected:
  ~IPropertyWriter() = default;
};
class IPropertyReader {
 public:
  virtual std::string ReadString(const std::string& name) = 0;

 protected:
  ~IPropertyReader() = default;
};

class IPropertyPersistent : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{3DDAE719-0E33-11D4-92BD-00105A1FF090}");
  virtual void SaveProperties(IPropertyWriter& writer) = 0;
  virtual void LoadProperties(IPropertyReader& reader) = 0;

 protected:
  ~IPropertyPersistent() = default;
};

class CBuffer : public CInterfacedPersistent, public virtual IRawPersistent, public virtual IPropertyPersistent {
  FW7_CLASS(CBuffer, CInterfacedPersistent)

 public:
  ~CBuffer() override;
  void* FindInterface(const TGUID& iid) override;

  std::size_t Size() const { return size_; }
  std::uint8_t* Data() const { return static_cast<std::uint8_t*>(data_); }
  // 0 frees the block; a new block is zero-filled.
  void SetSize(std::size_t size);
  // Copies min(count, source size) bytes, growing (never shrinking) first.
  void CopyFrom(const CBuffer& source, std::size_t count);
  void Assign(const TPersistent* source) override;
  bool Equals(IObject* other) override;

  std::string AsText() const;
  void SetAsText(const std::string& text);

  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  void SaveProperties(IPropertyWriter& writer) override;
  void LoadProperties(IPropertyReader& reader) override;

 private:
  std::size_t size_ = 0;
  void* data_ = nullptr;  // from the memory guard
};

}  // namespace fw7
