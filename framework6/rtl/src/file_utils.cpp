/*
 * Builds file-dialog filter strings and reads and checks the fixed-size header at the start of a
 * framework file stream. CFileFilter keeps one name=value item per filter, the filter text as name
 * and the extension as value, with a parallel vector of tags. CFileHeader decodes the header bytes
 * through fwformats and compares the signature and version against what a caller expects.
 */
#include "framework6/rtl/file_utils.h"

#include "delphi/format.h"
#include "fwformats/file_header.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/strings.h"

namespace fw6 {

// CFileFilter

CFileFilter::CFileFilter() : items_(New<CStringList>()) {}

CFileFilter::~CFileFilter() = default;

// With description "Text" and extensions {".txt", ".csv"}, the patterns become "*.txt;*.csv", and
// the result is "Text (*.txt;*.csv)|*.txt;*.csv".
std::string CFileFilter::BuildFilter(const std::string& description, const std::vector<std::string>& extensions) {
  std::string patterns;
  for (const std::string& extension : extensions) patterns = CString::AppendWithSeparator(patterns, ";", "*" + extension);
  return delphi::Format("%s (%s)|%s", description, patterns, patterns);
}

// An identical item returns early without adding its tag, so tags_ stays aligned by index with
// items_.
void CFileFilter::AddFilter(const std::string& description, const std::string& extension, std::int32_t tag) {
  const std::string item = CString::MakeNameValue(BuildFilter(description, {extension}), extension);
  for (int i = 0; i < items_->Count(); ++i)
    if (items_->Get(i) == item) return;
  items_->Add(item);
  tags_.push_back(tag);
}

// Joins only the filter parts with "|", giving the complete dialog filter string.
std::string CFileFilter::FilterText() const {
  std::string text;
  for (int i = 0; i < items_->Count(); ++i) text = CString::AppendWithSeparator(text, "|", CString::NamePart(items_->Get(i)));
  return text;
}

std::string CFileFilter::Extension(int index) const { return CString::ValuePart(items_->Get(index)); }

// CFileHeader

CFileHeader::CFileHeader() : version_(New<CLongVersion>()) {}

CFileHeader::~CFileHeader() = default;

// Reads from position 0 whatever the stream's current position is. A negative read count is passed
// as 0, so the decoder only sees the bytes actually read.
void CFileHeader::Read(delphi::TStream& stream) {
  std::uint8_t raw[fwformats::kFileHeaderSize] = {};
  stream.SetPosition(0);
  const std::int64_t n = stream.Read(raw, sizeof raw);
  const fwformats::FileHeaderRecord record = fwformats::DecodeFileHeader(raw, std::size_t(n < 0 ? 0 : n));
  Signature.assign(record.signature.data(), record.signature.size());
  Description.assign(record.description.data(), record.description.size());
  version_->SetPacked(record.version);
  version_->SetPackedSecond(record.build);
}

// The signature must match exactly, including case. When checkVersion is set, a stored version
// below major.minor.release.build throws, naming that minimum.
void CFileHeader::Check(const std::string& fileName, const std::string& signature, std::int16_t major,
                        std::int16_t minor, std::int16_t release, std::int16_t build, bool checkVersion) const {
  if (Signature != signature) throw CIOException(delphi::Format(res::SUnknownFileFormat, fileName));
  if (!checkVersion) return;
  TOwned<CLongVersion> minimum(New<CLongVersion>(major, minor, release, build));
  if (version_->Compare(minimum.get()) < 0)
    throw CIOException(delphi::Format(res::SFileVersionOlder, fileName, minimum->ToString()));
}

}  // namespace fw6
