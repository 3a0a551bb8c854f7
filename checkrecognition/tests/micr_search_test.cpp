// The search of whole pages, drawn directly into memory, with a classifier
// double: the candidate places, their overlaps and the page's edges.
#include "micr_search.h"

#include <gtest/gtest.h>

#include <numeric>

#include "fake_classifier.h"
#include "synthetic_check.h"

namespace mirle {
namespace {

using checktest::Box;
using checktest::Page;

// A view over an 8-bit grey image with an identity colour table.
PageView ViewOf(const GreyImage& image) {
  PageView view;
  view.width = image.width;
  view.height = image.height;
  view.bytesPerPixel = 1;
  view.topRow = image.pixels.data();
  view.rowStride = image.width;
  std::iota(view.greyOfIndex.begin(), view.greyOfIndex.end(), 0);
  return view;
}

std::vector<micr::MicrLineRegion> Search(const Page& page, int dpi) {
  const GreyImage image = checktest::Raster(page, dpi);
  checktest::FakeClassifier classifier;
  auto regions = FindMicrLineRegions(ViewOf(image), dpi, classifier);
  EXPECT_EQ(classifier.starts, classifier.stops);
  return regions;
}

void ExpectCovers(const micr::MicrLineRegion& region, const Box& ink, int dpi) {
  const auto p = checktest::ToPixels(ink, dpi);
  EXPECT_LE(region.left, p.left);
  EXPECT_LE(region.top, p.top);
  EXPECT_GE(region.right, p.right);
  EXPECT_GE(region.bottom, p.bottom);
  // Not much more than the line: the margin and a pixel of rounding.
  EXPECT_GE(region.left, p.left - kRegionMargin - 2);
  EXPECT_LE(region.right, p.right + kRegionMargin + 2);
}

// At 600 dpi the library is run on Ghostscript's pages (exports_test).
TEST(MicrSearch, FindsTheLineOnceInEveryCandidatePlace) {
  for (std::size_t row = 0; row < kMicrCandidateRegions.size(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    Page page;
    page.height = checktest::PlaceBox(kMicrCandidateRegions[row]).bottom + 0.3;
    const Box ink = checktest::AddCheck(page, kMicrCandidateRegions[row]);
    const auto regions = Search(page, 300);
    ASSERT_EQ(regions.size(), 1u);
    ExpectCovers(regions[0], ink, 300);
  }
}

TEST(MicrSearch, ALineFoundInsideALaterPlaceIsNotSearchedThereAgain) {
  // Rows 2 and 3 overlap by an eighth of an inch: a line there lies in both.
  const Box row2 = checktest::PlaceBox(kMicrCandidateRegions[2]);
  const Box row3 = checktest::PlaceBox(kMicrCandidateRegions[3]);
  ASSERT_LT(row2.top, row3.bottom);
  Page page;
  page.height = checktest::kLetterHeight;  // row 2 reaches below a Letter page: it is cut
  const Box ink = checktest::AddMicrLine(page, 1, row2.top + 0.002, checktest::kCodeLine);
  ASSERT_LT(ink.bottom, row3.bottom);
  const auto regions = Search(page, 300);
  ASSERT_EQ(regions.size(), 1u);
  ExpectCovers(regions[0], ink, 300);
}

TEST(MicrSearch, WhatAPlaceTakesFromBeyondThePageIsPaper) {
  // A page narrower than the places: the line on it is still found.
  Page page;
  page.width = 6;
  page.height = 4;
  const Box ink = checktest::AddMicrLine(page, 2.7, 3.1, "A12345 67890A");
  ASSERT_LT(ink.right, page.width);
  const auto regions = Search(page, 600);
  ASSERT_EQ(regions.size(), 1u);
  ExpectCovers(regions[0], ink, 600);
}

TEST(MicrSearch, PagesWithoutAMicrLineGiveNoRegion) {
  EXPECT_TRUE(Search(checktest::BlankPage(), 300).empty());
  EXPECT_TRUE(Search(checktest::GradientPage(), 300).empty());
  // A line of ordinary blocks of digit size, without symbols.
  Page blocks;
  checktest::AddMicrLine(blocks, 1, 3.1, "1111111111111111");
  EXPECT_TRUE(Search(blocks, 300).empty());
}

TEST(CopyPageArea, ShrinkingKeepsTheDarkestPixelAndBeyondThePageIsPaper) {
  GreyImage page(8, 4, kPaper);
  page.At(3, 1) = 0;    // one dark pixel at odd coordinates
  page.At(4, 2) = 100;  // a grey one
  const PageView view = ViewOf(page);
  const GreyImage half = CopyPageArea(view, 0, 0, 8, 4, 4, 2);
  EXPECT_EQ(half.At(1, 0), 0);
  EXPECT_EQ(half.At(2, 1), 100);
  EXPECT_EQ(half.At(0, 0), kPaper);

  // An area reaching beyond every edge: the page's pixels land where they belong.
  const GreyImage wide = CopyPageArea(view, -2, -1, 12, 6, 12, 6);
  EXPECT_EQ(wide.At(5, 2), 0);
  EXPECT_EQ(wide.At(0, 0), kPaper);
  EXPECT_EQ(wide.At(11, 5), kPaper);

  // Colour pixels (blue, green, red) count by their weighted intensity.
  const std::uint8_t rgb[] = {0, 0, 255, 255, 255, 255, 0, 255, 0, 0, 0, 0};
  PageView colour;
  colour.width = 4;
  colour.height = 1;
  colour.bytesPerPixel = 3;
  colour.topRow = rgb;
  colour.rowStride = sizeof rgb;
  const GreyImage grey = CopyPageArea(colour, 0, 0, 4, 1, 4, 1);
  EXPECT_EQ(grey.At(0, 0), Intensity(255, 0, 0));
  EXPECT_EQ(grey.At(1, 0), 255);
  EXPECT_EQ(grey.At(2, 0), Intensity(0, 255, 0));
  EXPECT_EQ(grey.At(3, 0), 0);
}

}  // namespace
}  // namespace mirle
