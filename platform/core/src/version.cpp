/*
 * Answers the Windows version-information calls for ELF programs. A text record (a header line,
 * then key=value lines) is kept in a section named .sparlo_version. ReadRecordOfFile maps the
 * file, and FindInElfImage finds that section through the section header table. BuildBlock turns
 * the text into a block of magic, fixed info, one translation word and key/value string pairs.
 * GetFileVersionInfoSizeA and GetFileVersionInfoA rebuild the block on every call, and
 * VerQueryValueA walks a block that starts with the magic.
 */
#include "platform/version.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <sstream>
#include <vector>

#include "platform/errors.h"

namespace win {
namespace version_record {
namespace {

constexpr std::string_view kSectionName = ".sparlo_version";
constexpr std::string_view kRecordHeader = "SPARLO-VERSIONINFO 1\n";
constexpr char kBlockMagic[4] = {'S', 'P', 'V', 'I'};
// Caps how much of the section is taken as record text.
constexpr size_t kMaxRecord = 64 * 1024;

template <class T>
bool Read(std::string_view image, uint64_t offset, T& value) {
  // The check subtracts rather than adds, so offset plus size cannot overflow. memcpy allows a
  // field at any alignment.
  if (offset > image.size() || image.size() - offset < sizeof(T)) return false;
  std::memcpy(&value, image.data() + offset, sizeof(T));
  return true;
}

// One section header, whatever the ELF class.
struct Section {
  uint32_t name = 0;
  uint64_t offset = 0, size = 0;
};

// In an ELF section header, sh_name is at 0. sh_offset and sh_size are at 24 and 32 in 64-bit
// headers, and at 16 and 20 in 32-bit ones.
bool ReadSection(std::string_view image, bool is64, uint64_t at, Section& s) {
  if (is64) {
    uint64_t off = 0, size = 0;
    if (!Read(image, at, s.name) || !Read(image, at + 24, off) || !Read(image, at + 32, size)) return false;
    s.offset = off;
    s.size = size;
  } else {
    uint32_t off = 0, size = 0;
    if (!Read(image, at, s.name) || !Read(image, at + 16, off) || !Read(image, at + 20, size)) return false;
    s.offset = off;
    s.size = size;
  }
  // A section reaching past the image is rejected, so the later substrings stay in bounds.
  return s.offset <= image.size() && s.size <= image.size() - s.offset;
}

void SplitVersion(const std::string& text, DWORD& ms, DWORD& ls) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  ms = ((a & 0xFFFF) << 16) | (b & 0xFFFF);
  ls = ((c & 0xFFFF) << 16) | (d & 0xFFFF);
}

}  // namespace

std::string FindInElfImage(std::string_view image) {
  // 52 bytes covers a 32-bit ELF header. Byte 4 gives the class: 1 for 32-bit, 2 for 64-bit.
  if (image.size() < 52 || image.substr(0, 4) != "\x7F" "ELF" || image[5] != 1 /* little endian */) return {};
  bool is64 = image[4] == 2;
  if (!is64 && image[4] != 1) return {};
  uint64_t shoff = 0;
  uint16_t shentsize = 0, shnum = 0, shstrndx = 0;
  if (is64) {
    if (!Read(image, 0x28, shoff) || !Read(image, 0x3A, shentsize) || !Read(image, 0x3C, shnum) ||
        !Read(image, 0x3E, shstrndx))
      return {};
  } else {
    uint32_t off32 = 0;
    if (!Read(image, 0x20, off32) || !Read(image, 0x2E, shentsize) || !Read(image, 0x30, shnum) ||
        !Read(image, 0x32, shstrndx))
      return {};
    shoff = off32;
  }
  // Entries smaller than the layout ReadSection reads, or a name-table index outside the table,
  // reject the image.
  if (shentsize < (is64 ? 40u : 24u) || shstrndx >= shnum) return {};
  // The whole section header table must lie inside the image. The product is taken in 64 bits so
  // it cannot wrap.
  if (shoff > image.size() || uint64_t(shnum) * shentsize > image.size() - shoff) return {};
  Section names;
  if (!ReadSection(image, is64, shoff + uint64_t(shstrndx) * shentsize, names)) return {};
  for (uint16_t i = 0; i < shnum; ++i) {
    Section s;
    if (!ReadSection(image, is64, shoff + uint64_t(i) * shentsize, s)) continue;
    // A name offset outside the name table is skipped rather than read.
    if (s.name >= names.size) continue;
    std::string_view table = image.substr(names.offset, names.size);
    std::string_view name = table.substr(s.name);
    name = name.substr(0, name.find('\0'));
    if (name != kSectionName) continue;
    // The record ends at its first NUL or after kMaxRecord bytes. The first section with the name
    // wins.
    std::string_view record = image.substr(s.offset, std::min<uint64_t>(s.size, kMaxRecord));
    return std::string(record.substr(0, record.find('\0')));
  }
  return {};
}

// Text without the header gives an empty block, which callers treat as no version information. A
// repeated key replaces the earlier value but keeps the first key's place in order. Lines without
// '=' or with an empty key are ignored.
std::string BuildBlock(std::string_view recordText) {
  if (recordText.substr(0, kRecordHeader.size()) != kRecordHeader) return {};
  std::map<std::string, std::string> fields;
  std::vector<std::string> order;
  std::istringstream lines{std::string(recordText.substr(kRecordHeader.size()))};
  std::string line;
  while (std::getline(lines, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string key = line.substr(0, eq);
    if (!fields.count(key)) order.push_back(key);
    fields[key] = line.substr(eq + 1);
  }
  std::string translation = fields.count("Translation") ? fields["Translation"] : "040904E4";
  // The default "040904E4" gives 0x040904E4. The pair below is then 0x04E40409, and the string
  // prefix is "040904E4".
  unsigned long langCodePage = std::strtoul(translation.c_str(), nullptr, 16);
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = 0xFEEF04BD;
  fixed.dwStrucVersion = 0x00010000;
  // operator[] adds an empty entry for a missing key but leaves order unchanged, so that key is
  // not written as a string pair. A missing version becomes 0.0.0.0.
  SplitVersion(fields["FileVersion"], fixed.dwFileVersionMS, fixed.dwFileVersionLS);
  SplitVersion(fields["ProductVersion"], fixed.dwProductVersionMS, fixed.dwProductVersionLS);
  fixed.dwFileFlagsMask = 0x3F;
  fixed.dwFileOS = 0x00040004;  // VOS_NT_WINDOWS32
  // FileType=DLL gives 2; anything else gives 1.
  fixed.dwFileType = fields["FileType"] == "DLL" ? 2 : 1;
  // Block: magic, fixed info, one translation (language low word, code page
  // high word), then "key\0value\0" pairs ending with an empty key.
  std::string block(kBlockMagic, 4);
  block.append(reinterpret_cast<const char*>(&fixed), sizeof fixed);
  DWORD pair = ((langCodePage >> 16) & 0xFFFF) | ((langCodePage & 0xFFFF) << 16);
  block.append(reinterpret_cast<const char*>(&pair), sizeof pair);
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%08lX", langCodePage & 0xFFFFFFFFul);
  for (const auto& key : order) {
    if (key == "Translation" || key == "FileType") continue;
    // Each key is stored with its prefix, such as 040904E4\FileVersion, so VerQueryValueA compares
    // the query's tail directly.
    block += std::string(prefix) + "\\" + key;
    block += '\0';
    block += fields[key];
    block += '\0';
  }
  // This extra NUL is the empty key that stops the walk in VerQueryValueA.
  block += '\0';
  return block;
}

}  // namespace version_record

namespace {

// Any open failure is reported as ERROR_FILE_NOT_FOUND. An empty, non-regular or unmappable file,
// or one with no usable record, gives ERROR_RESOURCE_TYPE_NOT_FOUND.
std::string ReadRecordOfFile(LPCSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  // Mapped, not read: only the headers and the record's section are touched,
  // which matters for large programs built with debug information.
  const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  // mmap of zero length fails, hence the size check. The mapping outlives the descriptor closed
  // just below.
  void* mapped = regular ? ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (mapped == MAP_FAILED) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return {};
  }
  const std::string_view image(static_cast<const char*>(mapped), size_t(st.st_size));
  // Unmaps on every return path, after BuildBlock has copied what it needs into its own string.
  struct Unmap {
    std::string_view image;
    ~Unmap() { ::munmap(const_cast<char*>(image.data()), image.size()); }
  } unmap{image};
  std::string block = version_record::BuildBlock(version_record::FindInElfImage(image));
  if (block.empty()) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return block;
}

}  // namespace

// The size is the full block length, 0 when there is none. handle is always set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  return static_cast<DWORD>(ReadRecordOfFile(fileName).size());
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
  std::string block = ReadRecordOfFile(fileName);
  if (block.empty()) return FALSE;
  // The block is built again here, so size should come from GetFileVersionInfoSizeA on the same
  // file.
  if (data == nullptr || size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

// Every pointer returned points into the caller's block, not into a copy.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr ||
      std::memcmp(block, version_record::kBlockMagic, 4) != 0)
    return FALSE;
  auto* base = static_cast<const char*>(block);
  const char* fixed = base + 4;
  const char* translation = fixed + sizeof(VS_FIXEDFILEINFO);
  std::string query = subBlock;
  // Forward slashes are accepted as separators.
  auto unify = [](std::string s) {
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
  };
  query = unify(query);
  if (query == "\\") {
    *buffer = const_cast<char*>(fixed);
    if (length) *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  if (query == "\\VarFileInfo\\Translation") {
    *buffer = const_cast<char*>(translation);
    if (length) *length = sizeof(DWORD);
    return TRUE;
  }
  const std::string strings = "\\StringFileInfo\\";
  if (query.rfind(strings, 0) != 0) return FALSE;
  std::string wanted = query.substr(strings.size());
  for (const char* p = translation + sizeof(DWORD); *p != '\0';) {
    const char* key = p;
    const char* value = key + std::strlen(key) + 1;
    if (strcasecmp(key, wanted.c_str()) == 0) {
      *buffer = const_cast<char*>(value);
      // length counts the terminating NUL.
      if (length) *length = static_cast<UINT>(std::strlen(value) + 1);
      return TRUE;
    }
    p = value + std::strlen(value) + 1;
  }
  return FALSE;
}

}  // namespace win
