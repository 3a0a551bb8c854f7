#include "platform/version_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dynlib.h"
#include "platform/version.h"

namespace platform {

std::string ModuleFileOf(const void* address) {
  win::HMODULE module = win::ModuleFromAddress(address);
  if (module == nullptr) return "";
  char path[4096];
  const win::DWORD length = win::GetModuleFileNameA(module, path, sizeof path);
  return length == 0 || length >= sizeof path ? "" : std::string(path, length);
}

std::string FileVersionText(const std::string& file) {
  win::DWORD handle = 0;
  const win::DWORD size = win::GetFileVersionInfoSizeA(file.c_str(), &handle);
  if (size == 0) return "";
  std::string block(size, '\0');
  if (!win::GetFileVersionInfoA(file.c_str(), handle, size, block.data())) return "";
  void* value = nullptr;
  win::UINT length = 0;
  if (!win::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return "";
  win::DWORD translation;
  std::memcpy(&translation, value, sizeof translation);
  char path[64];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04X%04X\\FileVersion", unsigned(win::LOWORD(translation)),
                unsigned(win::HIWORD(translation)));
  if (!win::VerQueryValueA(block.data(), path, &value, &length) || value == nullptr) return "";
  return static_cast<const char*>(value);
}

void HandOutText(const std::string& text, char* buffer, int* size) {
  if (size == nullptr) return;
  const int needed = int(text.size()) + 1;
  if (buffer == nullptr) {
    *size = needed;
    return;
  }
  if (*size <= 0) return;
  const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(*size) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace platform
