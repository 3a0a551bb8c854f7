// The form a printed area takes in the PDF: greys as DeviceGray at the
// fewest bits that keep their levels; among colours, the colours in their own
// colour space with the greys as paper, and a stencil of each grey over them,
// so that a colour printer spends black ink alone on what is grey.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../src/gdi_pdf_image.h"

namespace {

using win::BYTE;
using win::LONG;
using win::RGBQUAD;

// Ghostscript's 256-colour table: a 6 × 6 × 6 cube (blue fastest), black
// beyond. Entry 0 is black, 86 grey 102, 129 grey 153, 180 red, 215 white.
std::vector<RGBQUAD> CubeTable() {
  // Entries from 216 to 255 keep this black, so every index a byte can hold is in the table.
  std::vector<RGBQUAD> table(256, RGBQUAD{0, 0, 0, 0});
  for (int i = 0; i < 216; ++i)
    table[i] = RGBQUAD{BYTE(i % 6 * 51), BYTE(i / 6 % 6 * 51), BYTE(i / 36 * 51), 0};
  return table;
}

// A DIB as DibImages reads it: the format and the bytes it describes, sized by ImageBytes.
struct Picture {
  platform::dib::Format format;
  std::vector<BYTE> bits;
};

// A width of 29 leaves padding at each row's end: 8-bit rows take 32 bytes, and 24-bit rows take
// 88 for their 87.
constexpr LONG kWidth = 29, kHeight = 7;

// An 8-bit picture whose pixel (x, y) has index `index(x, y)`.
Picture Indexed(std::vector<RGBQUAD> table, const std::function<BYTE(int, int)>& index, LONG height = kHeight) {
  Picture p;
  p.format.width = kWidth;
  p.format.height = height;
  p.format.bitCount = 8;
  // Rows are rounded up to four bytes: (29 + 3) / 4 × 4 = 32.
  p.format.stride = (kWidth + 3) / 4 * 4;
  p.format.colors = std::move(table);
  p.bits.resize(p.format.ImageBytes());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < kWidth; ++x) p.bits[p.format.MemoryRow(y) * p.format.stride + x] = index(x, y);
  return p;
}

// A 24-bit picture whose pixel (x, y) has colour `color(x, y)`.
Picture Direct(const std::function<RGBQUAD(int, int)>& color) {
  Picture p;
  p.format.width = kWidth;
  p.format.height = kHeight;
  p.format.bitCount = 24;
  // Three bytes a pixel, rounded to four: (87 + 3) / 4 × 4 = 88.
  p.format.stride = (kWidth * 3 + 3) / 4 * 4;
  p.bits.resize(p.format.ImageBytes());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const RGBQUAD c = color(x, y);
      BYTE* at = &p.bits[y * p.format.stride + 3 * x];
      // DIB pixels are stored blue, green, red.
      at[0] = c.rgbBlue, at[1] = c.rgbGreen, at[2] = c.rgbRed;
    }
  return p;
}

// RGBQUAD holds blue first, so the arguments are put in reverse order.
RGBQUAD Rgb(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

// Each image's form: its colour space and bits (an /Indexed table as its
// colours, greys "g"), or a stencil's colour; its rows when not all.
std::vector<std::string> Forms(const Picture& p) {
  std::vector<std::string> forms;
  const LONG height = p.format.height;
  // The whole picture is handed over as one area; each painted image covers rows y0 to y1 of it.
  for (const auto& painted : platform::gdi_pdf::DibImages(p.format, p.bits.data(), 0, 0, kWidth, height)) {
    const std::string& e = painted.image.entries;
    // An image's /Height must equal the number of rows it says it covers.
    EXPECT_NE(e.find("/Height " + std::to_string(painted.y1 - painted.y0) + " "), std::string::npos);
    const std::string rows = painted.y0 == 0 && painted.y1 == height
                                 ? ""
                                 : "rows " + std::to_string(painted.y0) + "-" + std::to_string(painted.y1) + ": ";
    // A stencil is recognised by its entries alone and named by the fill it is painted in, such as
    // "0 g".
    if (e.find("/ImageMask true /BitsPerComponent 1") != std::string::npos) {
      forms.push_back(rows + "stencil in " + painted.fill);
      continue;
    }
    // Images that are not stencils are expected to carry no fill.
    EXPECT_EQ(painted.fill, "");
    // What follows "/ColorSpace " (12 characters) is kept, so a form also holds the
    // /BitsPerComponent and /Decode written after the colour space, as the expected forms show.
    std::string form = e.substr(e.find("/ColorSpace ") + 12);
    if (const std::size_t table = form.find('<'); table != std::string::npos) {
      // Six hexadecimal digits an entry.
      std::string colors;
      // The table runs from '<' to '>'; each entry has two digits each for red, green and blue.
      for (std::size_t at = table + 1; form[at] != '>'; at += 6) {
        const std::string entry = form.substr(at, 6);
        // An entry with three equal pairs is a grey: FFFFFF becomes gFF, while FF0000 stays as it
        // is.
        colors += entry.substr(0, 2) == entry.substr(2, 2) && entry.substr(2, 2) == entry.substr(4, 2) ? "g" + entry.substr(0, 2) : entry;
        colors += form[at + 6] == '>' ? "" : " ";
      }
      // The text before the table and the text from its '>' on are kept around the rewritten
      // entries.
      form = form.substr(0, table + 1) + colors + form.substr(form.find('>'));
    }
    forms.push_back(rows + form);
  }
  return forms;
}

TEST(PdfImageForm, GreysGoAsDeviceGrayAndAmongColoursAsAStencilOfEachGreyOverThem) {
  const std::vector<RGBQUAD> cube = CubeTable();
  // downward turns the ramp round, so a higher entry is a darker grey.
  std::vector<RGBQUAD> ramp(256), downward(256);
  for (int i = 0; i < 256; ++i) {
    ramp[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    downward[i] = RGBQUAD{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0};
  }
  struct Case {
    const char* what;
    Picture picture;
    std::vector<std::string> forms;
  };
  // Decode values are levels over 255. Entry 40 of downward is grey 215, and 215 / 255 = 0.8431;
  // entry 200 is grey 55, giving 0.2157. Cube entry 86 is grey 102, giving 0.4, so with one grey
  // both bits decode to 0.4. Among the dark red dots, entry 108 is red 153, written 990000, and
  // greys 102 and 153 become the stencils in 0.4 g and 0.6 g.
  const Case cases[] = {
      {"a text page: black on white", Indexed(cube, [](int x, int y) -> BYTE { return (x + y) % 3 ? 215 : 0; }),
       {"/DeviceGray /BitsPerComponent 1 /Decode [0 1]"}},
      {"white on black, the higher entry darker", Indexed(downward, [](int x, int) -> BYTE { return x % 2 ? 40 : 200; }),
       {"/DeviceGray /BitsPerComponent 1 /Decode [0.8431 0.2157]"}},
      {"one grey", Indexed(cube, [](int, int) -> BYTE { return 86; }),
       {"/DeviceGray /BitsPerComponent 1 /Decode [0.4 0.4]"}},
      {"Ghostscript's greys (a grey box by text)",
       Indexed(cube, [](int x, int) -> BYTE { return x % 4 == 0 ? 0 : x % 4 == 1 ? 86 : x % 4 == 2 ? 129 : 215; }),
       {"/DeviceGray /BitsPerComponent 4"}},
      {"greys of any level", Indexed(ramp, [](int x, int) -> BYTE { return x % 3 == 0 ? 3 : x % 3 == 1 ? 9 : 200; }),
       {"/DeviceGray /BitsPerComponent 8"}},
      {"black text and a red box",
       Indexed(cube, [](int x, int y) -> BYTE { return x > 20 ? 180 : (x + y) % 3 ? 215 : 0; }),
       {"[/Indexed /DeviceRGB 3 <gFF FF0000 gFF gFF>] /BitsPerComponent 2", "stencil in 0 g"}},
      {"greys by dark red dots", Indexed(cube, [](int x, int) -> BYTE { return x % 4 == 0 ? 86 : x % 4 == 1 ? 129 : x % 4 == 2 ? 108 : 215; }),
       {"[/Indexed /DeviceRGB 3 <gFF 990000 gFF gFF>] /BitsPerComponent 2", "stencil in 0.4 g", "stencil in 0.6 g"}},
      {"text rows apart from red rows, but a few between red rows",
       Indexed(cube,
               [](int x, int y) -> BYTE {
                 // Red fills columns beyond 20 in rows 80–90, 100–110 and from 200 on. The text
                 // rows 90–100 between the two red bands are expected inside one image for rows
                 // 80–110, not split off.
                 const bool red = x > 20 && ((y >= 80 && y < 90) || (y >= 100 && y < 110) || y >= 200);
                 return red ? 180 : (x + y) % 3 ? 215 : 0;
               },
               210),
       {"rows 0-80: /DeviceGray /BitsPerComponent 1 /Decode [0 1]",
        "rows 80-110: [/Indexed /DeviceRGB 3 <gFF FF0000 gFF gFF>] /BitsPerComponent 2", "rows 80-110: stencil in 0 g",
        "rows 110-200: /DeviceGray /BitsPerComponent 1 /Decode [0 1]",
        "rows 200-210: [/Indexed /DeviceRGB 3 <gFF FF0000 gFF gFF>] /BitsPerComponent 2", "rows 200-210: stencil in 0 g"}},
      {"red on white: no stencil", Indexed(cube, [](int x, int) -> BYTE { return x % 2 ? 180 : 215; }),
       {"[/Indexed /DeviceRGB 1 <FF0000 gFF>] /BitsPerComponent 1"}},
      {"24 bits of greys", Direct([](int x, int) { return Rgb(BYTE(7 * x), BYTE(7 * x), BYTE(7 * x)); }),
       {"/DeviceGray /BitsPerComponent 8"}},
      {"24 bits: a photo by black text",
       Direct([](int x, int y) { return x > 10 ? Rgb(BYTE(9 * x), BYTE(3 * y), 40) : (x + y) % 2 ? Rgb(255, 255, 255) : Rgb(0, 0, 0); }),
       {"/DeviceRGB /BitsPerComponent 8", "stencil in 0 g"}},
      {"24 bits: a photo with greys of many levels goes as it is",
       Direct([](int x, int y) { return x > 10 ? Rgb(BYTE(9 * x), BYTE(3 * y), 40) : Rgb(BYTE(9 * x + y), BYTE(9 * x + y), BYTE(9 * x + y)); }),
       {"/DeviceRGB /BitsPerComponent 8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Forms are compared as whole lists, so the images must also come in the expected order.
    EXPECT_EQ(Forms(c.picture), c.forms);
  }
}

}  // namespace
