// A component that carries a block of bytes (an image file) in the form's
// stored properties: one binary property "Data", a 32-bit little-endian
// length and that many bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "delphi/streams.h"
#include "framework7/rtl/classes.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

class KuDataComponent : public CComponent {
  FW7_COMPONENT_CLASS(KuDataComponent, CComponent)

 public:
  explicit KuDataComponent(TComponent* owner) : CComponent(owner) {}

  const std::string& FileName() const { return fileName_; }
  // A different name (ignoring case) of an existing file loads its bytes;
  // anything else changes nothing.
  void SetFileName(const std::string& fileName);

  std::int32_t Size() const { return static_cast<std::int32_t>(data_.size()); }
  const std::vector<std::uint8_t>& Data() const { return data_; }

  // The stored property "Data": written only when there is a block.
  bool HasStoredData() const { return !data_.empty(); }
  void WriteData(TStream& stream) const;
  // Replaces the block; EReadError for a length beyond the stream's end
  // (the block then stays as it was).
  void ReadData(TStream& stream);

 private:
  std::string fileName_;
  std::vector<std::uint8_t> data_;
};

}  // namespace fw7
