/*
 * CFileHeader is a persistable file header holding a signature, an owned version object and a
 * description. It converts to and from the fixed fwformats record, reads and writes that record as
 * raw bytes, and checks a loaded header against an expected signature and minimum version.
 * CFileFilter builds the text of a dialog file filter from descriptions and extensions, keeping
 * one id per distinct entry in step with its string list.
 */
#include "framework7/rtl/file_classes.h"

#include "framework7/rtl/exceptions.h"
#include "delphi/format.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/resources.h"
#include "framework7/rtl/strings.h"
#include "framework7/rtl/type_info.h"

namespace fw7 {

// CFileHeader

CFileHeader::CFileHeader() : version_(New<CVersion>()) {}

CFileHeader::~CFileHeader() = default;

const TPropertyList& CFileHeader::PublishedProperties() {
  using T = CFileHeader;
  // Built once on the first call, extending the base class table with the three published members.
  static const TPropertyList list = TPropertyTable<T>(CPersistent::PublishedProperties())
                                        .StringField("Signature", &T::Signature)
                                        .Object("Version", &T::Version)
                                        .StringField("Description", &T::Description);
  return list;
}

fwformats::FileHeaderRecord CFileHeader::ToRecord() const {
  fwformats::FileHeaderRecord r;
  r.SetSignature(Signature);
  // The version object is split across two record fields, one from AsInteger and one for the
  // build; FromRecord sets them back in the same pairing.
  r.version = version_->AsInteger();
  r.SetDescription(Description);
  r.build = version_->BuildAsInteger();
  return r;
}

void CFileHeader::FromRecord(const fwformats::FileHeaderRecord& r) {
  Signature = r.Signature();
  version_->SetAsInteger(r.version);
  version_->SetBuildAsInteger(r.build);
  Description = r.Description();
}

void CFileHeader::Read(TStream& stream) {
  std::uint8_t raw[fwformats::kFileHeaderSize] = {};
  // Reading always starts at position 0, whatever the stream's position was before.
  stream.SetPosition(0);
  std::int64_t n = stream.Read(raw, sizeof raw);
  // When the stream is shorter than a full header, only the bytes actually read are passed to the
  // decoder.
  fwformats::FileHeaderRecord record = fwformats::DecodeFileHeader(raw, std::size_t(n));
  const std::size_t end = fwformats::FileHeaderEnd(record.headerSize);
  // When the stored header is at least full size, the stream is left just after the
  // kFileHeaderSize bytes read.
  if (end < fwformats::kFileHeaderSize) {
    // A shorter stored header: only its bytes count, and the stream goes on after it.
    std::uint8_t shortRaw[fwformats::kFileHeaderSize] = {};
    stream.SetPosition(0);
    n = stream.Read(shortRaw, std::int64_t(end));
    record = fwformats::DecodeFileHeader(shortRaw, std::size_t(n));
  }
  FromRecord(record);
}

void CFileHeader::Write(TStream& stream) const {
  const auto raw = fwformats::EncodeFileHeader(ToRecord());
  stream.WriteBuffer(raw.data(), std::int64_t(raw.size()));
}

void CFileHeader::Assign(const TPersistent* source) {
  // Copying the version through Assign keeps this header's own version object.
  if (const auto* h = dynamic_cast<const CFileHeader*>(source)) {
    Signature = h->Signature;
    Description = h->Description;
    version_->Assign(h->Version());
    return;
  }
  CPersistent::Assign(source);
}

void CFileHeader::Check(const std::string& fileName, const std::string& signature, std::int16_t minMajor,
                        std::int16_t minMinor, std::int16_t minBuild, std::int16_t minRevision,
                        bool checkVersion) const {
  // The signature is always compared, even when checkVersion is false.
  if (Signature != signature) throw CIOException(Format(res::SUnknownFileFormat, fileName));
  if (!checkVersion) return;
  TOwned<CVersion> minimum(New<CVersion>(minMajor, minMinor, minBuild, minRevision));
  // A file version equal to the minimum passes; a lower one, such as 1.2 against 1.3, throws with
  // the minimum in the message.
  if (version_->CompareTo(minimum.get()) < 0)
    throw CIOException(Format(res::SFileVersionOlder, fileName, minimum->ToString()));
}

// CFileFilter

CFileFilter::CFileFilter() : entries_(New<CStringList>()) {}

CFileFilter::~CFileFilter() = default;

std::string CFileFilter::MakeFilterText(const std::string& description, const std::vector<std::string>& extensions) {
  std::string masks;
  // Each extension becomes a * mask, and the masks are joined with semicolons.
  for (const std::string& e : extensions) masks = JoinText(masks, ";", "*" + e);
  // The masks appear twice: once in the visible description text and once after the bar as the
  // pattern the dialog matches.
  return Format("%s (%s)|%s", description, masks, masks);
}

void CFileFilter::Add(const std::string& description, const std::string& extension, std::int32_t id) {
  // The stored entry is a name=value pair, with the filter text as the name and the extension as
  // the value; GetFilter uses only the names.
  const std::string entry = Format("%s=%s", MakeFilterText(description, {extension}), extension);
  // A repeated entry is ignored before ids_ grows, so ids_ stays index-aligned with entries_.
  if (entries_->IndexOf(entry) >= 0) return;
  entries_->Add(entry);
  ids_.push_back(id);
}

std::string CFileFilter::GetFilter() const {
  std::string filter;
  // Filters are joined with bars, the same separator used inside each filter text.
  for (int i = 0; i < entries_->Count(); ++i) filter = JoinText(filter, "|", entries_->Names(i));
  return filter;
}

}  // namespace fw7
