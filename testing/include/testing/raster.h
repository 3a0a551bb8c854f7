// Rasterising printed PDFs with Ghostscript for tests that look at output:
// pgmraw with interpolation off samples images exactly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct GreyRaster {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // top row first
  uint8_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Page `page` (from 1) of a PDF or PostScript file at `dpi`; empty on failure.
GreyRaster RasterisePage(const std::string& file, int dpi, int page = 1);
// Runs a program (argv, no shell) and returns its exit status, -1 when it
// could not be started. stdinFile: a file for its standard input, or "".
int RunProgram(const std::vector<std::string>& argv, const std::string& stdinFile = "");

}  // namespace testing_support
