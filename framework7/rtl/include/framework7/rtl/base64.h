// Base64 coding of memory blocks (the shared format of fwformats/base64.h)
// as the framework's encoder and decoder objects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "delphi/platform_strings.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/system.h"

namespace fw7 {

class CBase64Encoder : public CObject {
  FW7_CLASS(CBase64Encoder, CObject)

 public:
  const void* Input = nullptr;  // not owned
  std::size_t InputSize = 0;
  TStringList& Lines() { return lines_; }

  // Encodes the input block into the output lines (72 characters each).
  void Encode();
  // The text of the encoded lines, each followed by CR LF.
  static std::string Encode(const void* data, std::size_t size);

 private:
  TStringList lines_;
};

class CBase64Decoder : public CObject {
  FW7_CLASS(CBase64Decoder, CObject)

 public:
  ~CBase64Decoder() override;
  TStringList& Lines() { return lines_; }
  // Decodes the lines into a new block (the old one is freed first);
  // CBase64Exception for a character outside the alphabet or a "=" before
  // the end, keeping what was decoded before it.
  void Decode();
  const std::uint8_t* Output() const { return static_cast<const std::uint8_t*>(output_); }
  std::size_t OutputSize() const { return outputSize_; }

 private:
  void FreeOutput();
  TStringList lines_;
  void* output_ = nullptr;  // from the memory guard
  std::size_t outputSize_ = 0;
};

// Runs a shared-format call and raises the framework's exceptions for its errors.
[[noreturn]] void RaiseFormatError(const std::exception& error, const std::string& fileName = {});

}  // namespace fw7
