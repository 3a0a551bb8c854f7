// The file-dialog filter list and the framework's 62-byte file header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fwformats/file_header.h"
#include "framework7/rtl/classes.h"
#include "delphi/streams.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/string_list.h"
#include "framework7/rtl/version.h"

namespace fw7 {

class CFileHeader : public CPersistent {
  FW7_CLASS(CFileHeader, CPersistent)

 public:
  static constexpr const char* DefaultDescription = "Tovik Sparlo framework data file";

  CFileHeader();
  ~CFileHeader() override;
  static const TPropertyList& PublishedProperties();

  std::string Signature = std::string(fwformats::kDefaultFileSignature);
  std::string Description = DefaultDescription;  // at most 40 characters are stored
  CVersion* Version() const { return version_.get(); }

  // Reads the header at the start of the stream; the stream ends after the
  // stored header (at its stored size when that is 0 to 61, else at 62).
  void Read(TStream& stream);
  // Writes the 62 bytes at the stream's position.
  void Write(TStream& stream) const;
  void Assign(const TPersistent* source) override;
  fwformats::FileHeaderRecord ToRecord() const;
  void FromRecord(const fwformats::FileHeaderRecord& record);

  // CIOException "Unknown file format: '%s'" for another signature and,
  // when checkVersion, "File version '%s' is older than '%s'".
  void Check(const std::string& fileName, const std::string& signature, std::int16_t minMajor, std::int16_t minMinor,
             std::int16_t minBuild, std::int16_t minRevision, bool checkVersion) const;

 private:
  TOwned<CVersion> version_;
};

class CFileFilter : public CPersistent {
  FW7_CLASS(CFileFilter, CPersistent)

 public:
  CFileFilter();
  ~CFileFilter() override;

  // "Description (*.a;*.b)|*.a;*.b".
  static std::string MakeFilterText(const std::string& description, const std::vector<std::string>& extensions);
  // Appends "<filter text>=<extension>" and id unless that entry exists.
  void Add(const std::string& description, const std::string& extension, std::int32_t id);
  // The filter texts joined by "|".
  std::string GetFilter() const;
  int Count() const { return entries_->Count(); }
  std::int32_t Id(int index) const { return ids_.at(std::size_t(index)); }
  std::string Extension(int index) const { return entries_->ValueFromIndex(index); }

 private:
  TOwned<CStringList> entries_;
  std::vector<std::int32_t> ids_;
};

}  // namespace fw7
