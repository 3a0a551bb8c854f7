// The BMP reader and writer: round trips, files written by Ghostscript, the
// header of a stream prefix, and files that lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "gdi_test_support.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "testing/machine_root_fixture.h"

using namespace win;
using gdi_test::Info;
using gdi_test::MakeInfo;
using testing_support::MachineRootTest;

namespace {

void Put32(std::vector<BYTE>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}
void Put16(std::vector<BYTE>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}

// An 8-bit 5 × 3 file with four colours: 14 + 40 + 16 + 3 rows of 8 = 94 bytes.
std::vector<BYTE> SmallBmp() {
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 5, 3, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
  const RGBQUAD colors[4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {255, 255, 255, 0}};
  std::vector<BYTE> rows(24);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<BYTE>(i % 4);
  return platform::EncodeBmp(h, nullptr, colors, 4, rows.data());
}

// A 32-bit 2 × 2 file with bit masks after a 40-byte header (at byte 54).
std::vector<BYTE> MaskedBmp() {
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0};
  const DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};
  const DWORD rows[4] = {1, 2, 3, 4};
  return platform::EncodeBmp(h, masks, nullptr, 0, rows);
}

struct Lie {
  const char* what;
  std::vector<BYTE> bytes;
  const char* message;  // a phrase of the BmpError
};

std::vector<Lie> Lies() {
  std::vector<Lie> lies;
  auto small = [&](const char* what, const char* message, auto change) {
    std::vector<BYTE> b = SmallBmp();
    change(b);
    lies.push_back({what, b, message});
  };
  small("another magic", "does not begin with \"BM\"", [](auto& b) { b[1] = 'A'; });
  small("ten bytes", "too few for the bitmap headers", [](auto& b) { b.resize(10); });
  small("cut inside the colour table", "the file is truncated: its header says 94 bytes",
        [](auto& b) { b.resize(60); });
  small("last byte missing", "the file is truncated", [](auto& b) { b.resize(93); });
  small("file size beyond the file", "its header says 1000 bytes", [](auto& b) { Put32(b, 2, 1000); });
  small("file size before the pixels end", "the file size field says 80 bytes",
        [](auto& b) { Put32(b, 2, 80); });
  small("pixel offset into the colour table", "points into the headers or the colour table",
        [](auto& b) { Put32(b, 10, 60); });
  small("pixel offset past the end", "the pixel rows end at byte 114", [](auto& b) { Put32(b, 10, 90); });
  small("257 colours", "claims 257 entries", [](auto& b) { Put32(b, 46, 257); });
  small("colour table over the pixels", "points into the headers or the colour table",
        [](auto& b) { Put32(b, 46, 200); });
  small("width times height overflows", "too large", [](auto& b) {
    Put32(b, 18, 0x7FFFFFFF);
    Put32(b, 22, 0x7FFFFFFF);
  });
  small("rows beyond the file", "the pixel rows end at byte", [](auto& b) {
    Put32(b, 22, 1000);
    Put32(b, 34, 0);  // no image size to contradict
  });
  small("negative width", "is not positive", [](auto& b) { Put32(b, 18, 0xFFFFFFFB); });
  small("height of INT_MIN", "is invalid", [](auto& b) { Put32(b, 22, 0x80000000); });
  small("two planes", "2 planes", [](auto& b) { Put16(b, 26, 2); });
  small("two bits per pixel", "2 bits per pixel are not supported", [](auto& b) { Put16(b, 28, 2); });
  small("run-length compressed", "run-length", [](auto& b) { Put32(b, 30, BI_RLE8); });
  small("image size too small", "the image size field says 10 bytes", [](auto& b) { Put32(b, 34, 10); });
  small("OS/2 header", "OS/2", [](auto& b) { Put32(b, 14, 12); });
  small("unknown header size", "not a known one", [](auto& b) { Put32(b, 14, 64); });
  auto masked = [&](const char* what, const char* message, DWORD r, DWORD g, DWORD bl) {
    std::vector<BYTE> b = MaskedBmp();
    Put32(b, 54, r);
    Put32(b, 58, g);
    Put32(b, 62, bl);
    lies.push_back({what, b, message});
  };
  masked("overlapping masks", "the bit masks overlap", 0xFF0000, 0x1FF00, 0xFF);
  masked("empty mask", "the green bit mask is empty", 0xFF0000, 0, 0xFF);
  masked("mask with a hole", "not one run of bits", 0xF0F000, 0xF00, 0xFF);
  std::vector<BYTE> cutMasks = MaskedBmp();
  cutMasks.resize(60);
  lies.push_back({"masks cut off", cutMasks, "too few for the bitmap headers"});
  return lies;
}

class BmpFiles : public MachineRootTest {};

TEST_F(BmpFiles, LyingFilesAreRefusedWithTheirReason) {
  for (const Lie& lie : Lies()) {
    SCOPED_TRACE(lie.what);
    // Exactly sized on the heap, so that a read past the end is caught.
    std::vector<BYTE> bytes(lie.bytes);
    bytes.shrink_to_fit();
    try {
      platform::ParseBmp(bytes.data(), bytes.size());
      ADD_FAILURE() << "accepted";
    } catch (const platform::BmpError& e) {
      EXPECT_NE(std::string(e.what()).find(lie.message), std::string::npos) << e.what();
    }
    const std::string path = root / "lie.bmp";
    testing_support::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    SetLastError(0);
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    try {
      platform::LoadBmpFile(path);
      ADD_FAILURE() << "loaded";
    } catch (const platform::BmpError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();  // names the file
    }
  }
}

TEST_F(BmpFiles, AMissingFileIsFileNotFound) {
  EXPECT_EQ(LoadImageA(nullptr, (root / "none.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(BmpFiles, SavedSectionsLoadBackUnchanged) {
  struct Case {
    int bitCount;
    int height;
    DWORD compression;
  };
  const Case cases[] = {{1, 5, BI_RGB},  {4, -5, BI_RGB}, {8, 5, BI_RGB},
                        {16, 5, BI_BITFIELDS}, {24, -5, BI_RGB}, {32, 5, BI_RGB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitCount);
    Info info = MakeInfo(7, c.height, c.bitCount, c.compression);
    if (c.bitCount <= 8) gdi_test::GreyTable(info);
    if (c.compression == BI_BITFIELDS) gdi_test::SetMasks(info, 0xF800, 0x07E0, 0x001F);
    BYTE* bits = nullptr;
    HBITMAP section =
        CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(section, nullptr);
    DIBSECTION before{};
    GetObject(section, sizeof(before), &before);
    for (DWORD i = 0; i < before.dsBmih.biSizeImage; ++i) bits[i] = static_cast<BYTE>(i * 37 + 11);
    const std::string path = root / ("saved" + std::to_string(c.bitCount) + ".bmp");
    platform::SaveBmpFile(section, path);

    auto* loaded = static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(loaded, nullptr);
    DIBSECTION after{};
    ASSERT_EQ(GetObject(loaded, sizeof(after), &after), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(after.dsBmih.biWidth, 7);
    EXPECT_EQ(after.dsBmih.biHeight, c.height);
    EXPECT_EQ(after.dsBmih.biBitCount, c.bitCount);
    EXPECT_EQ(after.dsBmih.biCompression, c.compression);
    ASSERT_EQ(after.dsBmih.biSizeImage, before.dsBmih.biSizeImage);
    // Row padding is not part of the picture; compare whole rows up to it.
    const DWORD used = (7 * c.bitCount + 7) / 8, stride = before.dsBm.bmWidthBytes;
    for (int y = 0; y < 5; ++y)
      EXPECT_EQ(std::memcmp(static_cast<BYTE*>(after.dsBm.bmBits) + y * stride, bits + y * stride,
                            c.bitCount == 1 || c.bitCount == 4 ? used - 1 : used),
                0)
          << "row " << y;
    if (c.bitCount <= 8) {
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, loaded);
      RGBQUAD table[256];
      EXPECT_EQ(GetDIBColorTable(dc, 0, 256, table), 1u << c.bitCount);
      EXPECT_EQ(std::memcmp(table, info.colors, sizeof(RGBQUAD) << c.bitCount), 0);
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    DeleteObject(loaded);
    DeleteObject(section);
  }
}

TEST_F(BmpFiles, WithoutCreateDibSectionLoadingGivesADeviceDependentBitmap) {
  const std::vector<BYTE> small = SmallBmp();
  const std::string path = testing_support::WriteFile(root / "small.bmp", std::string(small.begin(), small.end()));
  auto* ddb = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(ddb, nullptr);
  BITMAP bm{};
  GetObject(ddb, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBits, nullptr);
  EXPECT_EQ(bm.bmWidth, 5);
  HDC screen = GetDC(nullptr);
  Info info = MakeInfo(5, 3, 24);
  BYTE rows[3 * 16];
  ASSERT_EQ(GetDIBits(screen, ddb, 0, 3, rows, info.get(), DIB_RGB_COLORS), 3);
  EXPECT_EQ(rows[3 * 1 + 0], 255);  // pixel 1 of the bottom row: colour 1, blue
  ReleaseDC(nullptr, screen);
  DeleteObject(ddb);
}

TEST_F(BmpFiles, APrefixOfAStreamTellsTheFileSizeOnceTheHeadersAreIn) {
  const std::vector<BYTE> masked = MaskedBmp();  // headers end at 66, with the masks
  for (std::size_t n = 0; n < 66; ++n) EXPECT_FALSE(platform::ParseBmpHeader(masked.data(), n)) << n;
  auto layout = platform::ParseBmpHeader(masked.data(), 66);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->fileSize, masked.size());
  EXPECT_EQ(layout->pixelOffset, 66u);
  EXPECT_EQ(layout->masks[1], 0xFF00u);
  const BYTE notBmp[] = {'%', '!'};
  EXPECT_THROW(platform::ParseBmpHeader(notBmp, 1), platform::BmpError);
}

// What the processor reads: page bitmaps as Ghostscript's BMP devices write them.
TEST_F(BmpFiles, GhostscriptPagesLoadAndAStreamOfPagesSplitsAtTheFirstFileSize) {
  const std::string ps = testing_support::WriteFile(
      root / "page.ps", "%!PS\n0 setgray 0 0 moveto 20 0 rlineto 0 10 rlineto fill showpage showpage\n");
  for (const char* device : {"bmp256", "bmp16m", "bmpmono"}) {
    SCOPED_TRACE(device);
    const std::string out = root / (std::string(device) + ".bmp");
    const std::string command = std::string("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=") + device +
                                " -r72 -g40x30 -sOutputFile=" + out + " " + ps;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string bytes = testing_support::ReadFile(out);
    // Two pages of equal size, one after the other.
    auto layout = platform::ParseBmpHeader(bytes.data(), platform::kBmpHeaderBytes);
    ASSERT_TRUE(layout);
    ASSERT_EQ(bytes.size(), 2u * layout->fileSize);
    HBITMAP page = platform::CreateDIBSectionFromBmp(bytes.data(), layout->fileSize);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(page, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBm.bmWidth, 40);
    EXPECT_EQ(ds.dsBm.bmHeight, 30);
    // The filled box sits at the bottom left: bottom-up row 0 starts black.
    HDC screen = GetDC(nullptr);
    Info rgb = MakeInfo(40, 30, 24);
    std::vector<BYTE> rows(120 * 30);
    ASSERT_EQ(GetDIBits(screen, page, 0, 30, rows.data(), rgb.get(), DIB_RGB_COLORS), 30);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[3 * 39], 255);  // right of the box: paper white
    ReleaseDC(nullptr, screen);
    DeleteObject(page);
  }
}

}  // namespace
