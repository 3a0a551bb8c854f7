// Base64 as executable components (unit KuBase64Coding), on the text form
// both framework generations share (fwformats/base64.h).
#pragma once
#include <cstdint>
#include <string>

#include "framework6/rtl/execution.h"
#include "framework6/rtl/string_list.h"

namespace fw6 {

// Converts a format error of the shared byte formats into the framework's
// exception (Base64 errors as CConvertException, cipher errors as
// CCryptoException, file errors as CIOException naming the file).
[[noreturn]] void RaiseFormatError(const std::exception& error, const std::string& fileName = {});

class CBase64Encoder : public CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CBase64Encoder, CExecutableComponent)

 public:
  explicit CBase64Encoder(TComponent* owner);

  const void* Input = nullptr;  // not owned
  std::int32_t InputSize = 0;
  CStringList* Lines() const { return lines_.get(); }

  // The input block must be set ("Assertion failure").
  void CheckCanExecute() override;
  // Creates and frees an encoder on every call.
  static void Encode(const void* data, std::int32_t size, std::string& text);

 protected:
  void DoExecute() override;

 private:
  TOwned<CStringList> lines_;
};

class CBase64Decoder : public CExecutableComponent {
  DELPHI_COMPONENT_CLASS(CBase64Decoder, CExecutableComponent)

 public:
  explicit CBase64Decoder(TComponent* owner);
  ~CBase64Decoder() override;

  CStringList* Lines() const { return lines_.get(); }
  // Zero-filled, owned, registered with the debug tracker; keeps the bytes
  // decoded before an error.
  const std::uint8_t* Output() const { return output_; }
  std::int32_t OutputSize() const { return outputSize_; }

 protected:
  void DoExecute() override;

 private:
  void FreeOutput();

  TOwned<CStringList> lines_;
  std::uint8_t* output_ = nullptr;
  std::int32_t outputSize_ = 0;
};

}  // namespace fw6
