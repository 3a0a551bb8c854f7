// File utilities (unit KuFileUtils): the filter text of the file dialogs and
// the framework's 62-byte file header (the layout of fwformats/file_header.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "delphi/streams.h"
#include "framework6/rtl/string_list.h"
#include "framework6/rtl/version.h"

namespace fw6 {

class CFileFilter : public CObject {
  DELPHI_CLASS(CFileFilter, CObject)

 public:
  CFileFilter();
  ~CFileFilter() override;

  // "Description (*.a;*.b)|*.a;*.b".
  static std::string BuildFilter(const std::string& description, const std::vector<std::string>& extensions);
  // Adds "<filter>=<extension>" and its tag, unless the same item is there.
  void AddFilter(const std::string& description, const std::string& extension, std::int32_t tag);
  // The filters joined by "|", in the order added.
  std::string FilterText() const;
  int Count() const { return items_->Count(); }
  std::int32_t Tag(int index) const { return tags_.at(std::size_t(index)); }
  std::string Extension(int index) const;

 private:
  TOwned<CStringList> items_;
  std::vector<std::int32_t> tags_;
};

class CFileHeader : public CObject {
  DELPHI_CLASS(CFileHeader, CObject)

 public:
  static constexpr const char* DefaultDescription = "Made by Tovik Sparlo";  // 20 characters

  CFileHeader();
  ~CFileHeader() override;

  std::string Signature = "VOSK";
  std::string Description = DefaultDescription;
  CLongVersion* Version() const { return version_.get(); }

  // The 62 bytes at the stream's start (missing bytes read as zero); the
  // signature and description keep their zero bytes.
  void Read(delphi::TStream& stream);
  // CIOException "Unknown file format: '%s'" for another signature, and with
  // checkVersion "File version '%s' is older than '%s'" below the minimum.
  void Check(const std::string& fileName, const std::string& signature, std::int16_t major, std::int16_t minor,
             std::int16_t release, std::int16_t build, bool checkVersion) const;

 private:
  TOwned<CLongVersion> version_;
};

}  // namespace fw6
