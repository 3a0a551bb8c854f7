// Child of the text library tests: draws on a memory DC ("shapes": no text;
// "text": text twice; "unavailable": text where the text library is missing)
// and prints on standard output how often the text library is mapped, then
// the drawn bitmap's bytes in hex. Exit status 0 when each call returned what
// the mode expects.
#include <link.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/gdi.h"

using namespace win;

namespace {

int TextLibraryMappings() {
  int count = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const char* name = info->dlpi_name != nullptr ? std::strrchr(info->dlpi_name, '/') : nullptr;
        if (name != nullptr && std::strcmp(name + 1, "libSparloPlatformText.so") == 0) ++*static_cast<int*>(data);
        return 0;
      },
      &count);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  constexpr int kWidth = 64, kHeight = 24;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  BYTE* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  if (bitmap == nullptr) return 2;
  const std::size_t size = static_cast<std::size_t>(kWidth) * 3 * kHeight;
  std::memset(bits, 255, size);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bitmap);
  bool expected = false;
  if (mode == "shapes") {
    // Everything before the first text call: a font, colours, alignment.
    LOGFONTA lf{};
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&lf);
    expected = font != nullptr && SelectObject(dc, font) != nullptr &&
               SetTextColor(dc, RGB(255, 0, 0)) != CLR_INVALID && SetBkMode(dc, TRANSPARENT) != 0 &&
               SetTextAlign(dc, TA_CENTER) != static_cast<UINT>(GDI_ERROR);
  } else if (mode == "text") {
    SetTextColor(dc, RGB(0, 0, 160));
    SIZE extent{};
    expected = TextOutA(dc, 2, 2, "Ink", 3) && TextOutA(dc, 30, 4, "\xE9t\xE9", 3) &&
               GetTextExtentPoint32A(dc, "Ink", 3, &extent) && extent.cx > 0;
  } else if (mode == "unavailable") {
    SIZE extent{};
    expected = !TextOutA(dc, 2, 2, "Ink", 3) && GetLastError() == ERROR_MOD_NOT_FOUND &&
               !GetTextExtentPoint32A(dc, "Ink", 3, &extent) && GetLastError() == ERROR_MOD_NOT_FOUND &&
               platform::ResolvedFontFamily("Arial").empty();
  }
  std::printf("%d\n", TextLibraryMappings());
  for (std::size_t i = 0; i < size; ++i) std::printf("%02x", bits[i]);
  std::printf("\n");
  DeleteDC(dc);
  DeleteObject(bitmap);
  return expected ? 0 : 1;
}
