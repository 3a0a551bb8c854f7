// The library as its callers use it: loaded by name, given page bitmaps that
// Ghostscript rendered from synthetic checks and other pages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "micr/micr_line_regions.h"
#include "micr_search.h"
#include "mirle/mirle.h"
#include "platform/dynlib.h"
#include "platform/gdi_bitmap.h"
#include "platform/gdi_bmp.h"
#include "rendered_page.h"
#include "synthetic_check.h"
#include "testing/machine_root_fixture.h"

namespace {

namespace fs = std::filesystem;
using checktest::Box;
using checktest::Page;
using mirle::kMicrCandidateRegions;

// The library's exports, loaded from a folder.
class MirleLite {
 public:
  // Loads the library by path and resolves each export it uses. It throws when the library or any
  // export is missing, so a test fails before its first call.
  explicit MirleLite(const std::string& path) : module_(win::LoadLibraryA(path.c_str())) {
    if (module_ == nullptr) throw std::runtime_error("cannot load " + path);
    getRegions = Proc<MirleGetMicrLineRegionsProc>("MirleGetMicrLineRegions");
    freeMem = Proc<MirleFreeMemProc>("MirleFreeMem");
    getMem = Proc<MirleGetMemProc>("MirleGetMem");
    lastError = Proc<MirleGetTextProc>("MirleGetLastErrorMessage");
    version = Proc<MirleGetTextProc>("MirleGetVersion");
    saveBitmap = Proc<MirleSaveBitmapToFileProc>("MirleSaveBitmapToFile");
  }
  ~MirleLite() { win::FreeLibrary(module_); }

  // The regions of a page, read from the text the library hands out.
  std::vector<micr::MicrLineRegion> Regions(win::HBITMAP bitmap, int dpi) {
    // Seeds the out pointer with a non-null dummy, so a null result proves that the library wrote
    // it.
    char* text = reinterpret_cast<char*>(1);
    getRegions(bitmap, dpi, 0, &text);
    if (text == nullptr) return {};
    micr::MicrLineRegions regions{};
    const int n = micr::ParseMicrLineRegions(text, regions);
    // Parsing the text and formatting it again must give back exactly the same text, so anything
    // the parser skipped or changed shows up as a mismatch.
    EXPECT_EQ(micr::FormatMicrLineRegions({regions.data(), std::size_t(n)}), text) << "a well-formed text";
    // The text goes back to the library through its own free export, which must answer 0.
    EXPECT_EQ(freeMem(reinterpret_cast<void**>(&text)), 0);
    return {regions.begin(), regions.begin() + n};
  }
  // A text by the two-call pattern.
  std::string Text(MirleGetTextProc get) {
    // The first call, with no buffer, only asks for the size; that size counts the terminating
    // zero.
    int size = -1;
    get(nullptr, &size);
    // A size of zero or less comes back as a marker string, so the failed query shows up in the
    // compared text.
    if (size <= 0) return "<size " + std::to_string(size) + ">";
    // Filled with '#' so that any byte the second call leaves unwritten stands out.
    std::string text(std::size_t(size), '#');
    get(text.data(), &size);
    EXPECT_EQ(text.back(), '\0');
    // c_str() cuts the copy at the first zero, dropping the terminator that the size counted.
    return text.c_str();
  }
  std::string LastError() { return Text(lastError); }

  // Public, so tests can call the exports directly with unusual arguments.
  MirleGetMicrLineRegionsProc getRegions;
  MirleFreeMemProc freeMem;
  MirleGetMemProc getMem;
  MirleGetTextProc lastError, version;
  MirleSaveBitmapToFileProc saveBitmap;

 private:
  template <class F>
  F Proc(const char* name) {
    auto f = reinterpret_cast<F>(win::GetProcAddress(module_, name));
    if (f == nullptr) throw std::runtime_error(std::string("no export ") + name);
    return f;
  }
  win::HMODULE module_;
};

// A small blank 8-bit page.
class BlankBitmap {
 public:
  BlankBitmap() {
    struct {
      win::BITMAPINFOHEADER header;
      win::RGBQUAD colors[256];
    } info{};
    // A 300 × 300 page with 8 bits per pixel and a declared table of 256 colours. The positive
    // height makes it a bottom-up bitmap.
    info.header = {sizeof(win::BITMAPINFOHEADER), 300, 300, 1, 8, win::BI_RGB, 0, 0, 0, 256, 0};
    // Each table entry's grey equals its index, so 255 is white.
    for (int i = 0; i < 256; ++i) info.colors[i] = {win::BYTE(i), win::BYTE(i), win::BYTE(i), 0};
    void* bits = nullptr;
    bitmap_ = win::CreateDIBSection(nullptr, reinterpret_cast<win::BITMAPINFO*>(&info), win::DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
    // Every pixel is set to index 255, the table's white, so the page is blank paper.
    std::memset(bits, 255, win::DibRowBytes(300, 8) * 300);
  }
  ~BlankBitmap() { win::DeleteObject(bitmap_); }
  win::HBITMAP Get() const { return bitmap_; }

 private:
  win::HBITMAP bitmap_;
};

// Tests use the fixture's temporary root to hold rendered pages, saved bitmaps and copied
// libraries.
class MirleExports : public testing_support::MachineRootTest {
 protected:
  // A folder holding a copy of the library and the named neighbours from build/bin.
  std::string LibraryFolderWith(const std::vector<std::string>& neighbours) {
    const std::string folder = root / "lib/";
    fs::create_directories(folder);
    // std::filesystem::copy_file with default options fails when the target exists, so this runs
    // only once per test.
    fs::copy_file(testing_support::BinPath("libMirleLite.so"), folder + "libMirleLite.so");
    for (const auto& name : neighbours) fs::copy_file(testing_support::BinPath(name), folder + name);
    return folder;
  }

  // Each check page at dpi: one region that covers every pixel of its line.
  void ExpectOneRegionPerCheck(int dpi, const std::string& device, std::vector<std::size_t> rows = {}) {
    // No rows given means every candidate place in the table.
    if (rows.empty()) {
      for (std::size_t row = 0; row < kMicrCandidateRegions.size(); ++row) rows.push_back(row);
    }
    std::vector<Page> pages;
    std::vector<Box> lines;
    for (std::size_t row : rows) {
      const auto& place = kMicrCandidateRegions[row];
      Page page;
      // Each page is just tall enough for its check's place, plus 0.3 inch below it.
      page.height = checktest::PlaceBox(place).bottom + 0.3;
      lines.push_back(checktest::AddCheck(page, place));
      pages.push_back(page);
    }
    const auto files = checktest::RenderPages(pages, dpi, device, root.Path());
    MirleLite mirle(testing_support::BinPath("libMirleLite.so"));
    for (std::size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(rows[i]) + ", " + device + " at " + std::to_string(dpi) + " dpi");
      checktest::LoadedBitmap page(files[i]);
      const auto regions = mirle.Regions(page.Get(), dpi);
      ASSERT_EQ(regions.size(), 1u) << mirle.LastError();
      // The line as Ghostscript drew it: the dark pixels near where it was put.
      checktest::PixelRect near = checktest::ToPixels(lines[i], dpi);
      // Widening the box by 20 pixels on each side lets ink that rendering moved a little still
      // count as part of the line.
      near = {near.left - 20, near.top - 20, near.right + 20, near.bottom + 20};
      const auto ink = page.InkWithin(near);
      const auto& r = regions[0];
      // The region must hold all of the line's ink.
      EXPECT_LE(r.left, ink.left);
      EXPECT_LE(r.top, ink.top);
      EXPECT_GE(r.right, ink.right);
      EXPECT_GE(r.bottom, ink.bottom);
      // On the left and at the bottom, the region may reach past the ink by at most the margin
      // plus 2 pixels of rounding.
      EXPECT_GE(r.left, ink.left - mirle::kRegionMargin - 2);
      EXPECT_LE(r.bottom, ink.bottom + mirle::kRegionMargin + 2);
    }
    // No page, found or not, may have set the last error.
    EXPECT_EQ(mirle.LastError(), "no error");
  }
};

TEST_F(MirleExports, FindsTheLineOfEachCheckAt300Dpi) { ExpectOneRegionPerCheck(300, "bmpgray"); }

TEST_F(MirleExports, FindsTheLineOfEachCheckAt600Dpi) { ExpectOneRegionPerCheck(600, "bmpgray"); }

// Colour pages: an upright check and an upside-down one.
TEST_F(MirleExports, FindsTheLineOfChecksInColour) { ExpectOneRegionPerCheck(300, "bmp16m", {0, 8}); }

TEST_F(MirleExports, PagesThatAreNotChecksGiveNoText) {
  const std::vector<std::string> names = {"text", "digit row", "blank", "picture"};
  const std::vector<Page> pages = {checktest::TextPage(), checktest::DigitRowPage(), checktest::BlankPage(),
                                   checktest::GradientPage()};
  MirleLite mirle(testing_support::BinPath("libMirleLite.so"));
  for (int dpi : {300, 600}) {
    // The picture once is enough: it is the slowest page to render and search.
    const std::size_t count = dpi == 300 ? pages.size() : pages.size() - 1;
    const auto files = checktest::RenderPages({pages.begin(), pages.begin() + count}, dpi, "bmpgray", root.Path());
    for (std::size_t i = 0; i < count; ++i) {
      checktest::LoadedBitmap page(files[i]);
      EXPECT_TRUE(mirle.Regions(page.Get(), dpi).empty()) << names[i] << " at " << dpi << " dpi";
      // Each rendered file is removed once it has been searched.
      fs::remove(files[i]);
    }
  }
  EXPECT_EQ(mirle.LastError(), "no error");
}

TEST_F(MirleExports, AMissingClassifierLibraryLeavesItsMessageThroughLaterCalls) {
  const std::string folder = LibraryFolderWith({});
  MirleLite mirle(folder + "libMirleLite.so");
  BlankBitmap page;
  // With no classifier library beside it, the search gives no region and sets the not-found
  // message.
  EXPECT_TRUE(mirle.Regions(page.Get(), 300).empty());
  EXPECT_EQ(mirle.LastError(), "WendLib not found");

  // The classifier arrives: calls succeed, and the message stays.
  fs::copy_file(testing_support::BinPath("libWendLib.so"), folder + "libWendLib.so");
  fs::copy_file(testing_support::BinPath("PRAVEN.DAT"), folder + "PRAVEN.DAT");
  EXPECT_TRUE(mirle.Regions(page.Get(), 300).empty());
  EXPECT_EQ(mirle.LastError(), "WendLib not found");
}

TEST_F(MirleExports, AMissingOrBrokenNetworkFileIsReported) {
  // The classifier library is present but the network file is not, so Start stops at the file
  // check.
  const std::string folder = LibraryFolderWith({"libWendLib.so"});
  MirleLite mirle(folder + "libMirleLite.so");
  BlankBitmap page;
  EXPECT_TRUE(mirle.Regions(page.Get(), 300).empty());
  EXPECT_EQ(mirle.LastError(), "Neural Network config file not found");

  // A file that lies about its size.
  std::string bytes = testing_support::ReadFile(testing_support::BinPath("PRAVEN.DAT"));
  // Changes one byte in a copy of the real network file, so the library's init rejects it and the
  // classifying error is reported.
  bytes[8] = '\x7f';
  testing_support::WriteFile(folder + "PRAVEN.DAT", bytes);
  EXPECT_TRUE(mirle.Regions(page.Get(), 300).empty());
  EXPECT_EQ(mirle.LastError(), "Neural Network classifying error");
}

TEST_F(MirleExports, TextsFollowTheTwoCallPattern) {
  MirleLite mirle(testing_support::BinPath("libMirleLite.so"));
  int size = 0;
  // A null buffer with size 0 still reports the size needed.
  mirle.lastError(nullptr, &size);
  EXPECT_EQ(size, 9);  // "no error" and its zero
  EXPECT_EQ(mirle.LastError(), "no error");
  // A buffer smaller than the text gets what fits.
  char small[4] = {'x', 'x', 'x', 'x'};
  // size gives the buffer's capacity: the library writes three characters and the terminating
  // zero.
  size = 4;
  mirle.lastError(small, &size);
  EXPECT_STREQ(small, "no ");
  // The version of the library's own file.
  EXPECT_EQ(mirle.Text(mirle.version), "1.0.0.0");
}

TEST_F(MirleExports, BadArgumentsGiveNoRegionAndLeaveTheErrorAlone) {
  MirleLite mirle(testing_support::BinPath("libMirleLite.so"));
  BlankBitmap page;
  // Each call passes one bad argument: no bitmap, dpi 0, a dpi of 2^30, or no out pointer. Each
  // must leave text null and leave the last error alone.
  char* text = reinterpret_cast<char*>(1);
  mirle.getRegions(nullptr, 300, 0, &text);
  EXPECT_EQ(text, nullptr);
  mirle.getRegions(page.Get(), 0, 0, &text);
  EXPECT_EQ(text, nullptr);
  mirle.getRegions(page.Get(), 1 << 30, 0, &text);
  EXPECT_EQ(text, nullptr);
  // With a null out pointer there is nothing to write; the call must simply return.
  mirle.getRegions(page.Get(), 300, 0, nullptr);
  EXPECT_EQ(mirle.LastError(), "no error");
}

TEST_F(MirleExports, MemoryBlocksAndSavedBitmaps) {
  MirleLite mirle(testing_support::BinPath("libMirleLite.so"));
  void* block = nullptr;
  // A request for 64 bytes must answer 0 and give a block that can be written in full before it is
  // freed through its pointer's address.
  ASSERT_EQ(mirle.getMem(&block, 64), 0);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 64);
  EXPECT_EQ(mirle.freeMem(&block), 0);
  // A negative size answers 1 and sets the memory error message.
  EXPECT_EQ(mirle.getMem(&block, -1), 1);
  EXPECT_EQ(mirle.LastError(), "memory error");

  BlankBitmap page;
  const std::string file = root / "page.bmp";
  mirle.saveBitmap(page.Get(), file.c_str());
  // The saved file is read back as a bitmap, and its width must still be 300.
  checktest::LoadedBitmap saved(file);
  win::BITMAP bm{};
  ASSERT_NE(win::GetObject(saved.Get(), sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 300);
  // A null bitmap must write no file.
  mirle.saveBitmap(nullptr, (root / "none.bmp").c_str());
  EXPECT_FALSE(fs::exists(root / "none.bmp"));
}

}  // namespace
