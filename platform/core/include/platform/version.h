// Version resources. Each of our binaries carries a version record in its
// own ELF section ".sparlo_version" (see cmake/Sparlo.cmake,
// sparlo_version_resource); another process reads it from the file with
// GetFileVersionInfoA and VerQueryValueA, as on Windows:
//   "\\"                                  VS_FIXEDFILEINFO
//   "\\VarFileInfo\\Translation"          DWORDs, language in the low word, code page in the high word
//   "\\StringFileInfo\\040904E4\\Name"    the text of Name ("FileVersion", "ProductName", ...)
#pragma once
#include <string>
#include <string_view>

#include "platform/types.h"

namespace win {

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// 0 (last error ERROR_RESOURCE_TYPE_NOT_FOUND or a file error) when the file
// has no version record.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);

namespace version_record {
// The text of the version record in an ELF image, or "" when there is none
// or the image is not a well-formed ELF file. Bounded: never reads outside
// `image`.
std::string FindInElfImage(std::string_view image);
// Builds the block that GetFileVersionInfoA returns from the record's text;
// empty when the text is not a version record.
std::string BuildBlock(std::string_view recordText);
}  // namespace version_record

}  // namespace win
