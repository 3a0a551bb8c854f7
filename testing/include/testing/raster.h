// Rasterising printed PDFs with Ghostscript for tests that look at output:
// ppmraw with interpolation off samples images exactly (a grey conversion in
// Ghostscript would round, so pixels stay RGB here).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct GreyRaster {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first, three bytes a pixel
  // The grey level of a pixel, or -1 when its three channels differ.
  int At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
  }
};

// Page `page` (from 1) of a PDF or PostScript file at `dpi`; empty on failure.
GreyRaster RasterisePage(const std::string& file, int dpi, int page = 1);

// The inks a colour printer spends on a PDF or PostScript file, as its raster
// filter prints it: Ghostscript's colour-managed CMYK (pamcmyk32) at `dpi`.
// Cyan, magenta, yellow and black, each summed over all pages in full pages
// of that ink; all -1 on failure.
struct Inks {
  double cmyk[4] = {-1, -1, -1, -1};
};
Inks InksOf(const std::string& file, int dpi);
// Runs a program (argv, no shell) and returns its exit status, -1 when it
// could not be started. stdinFile: a file for its standard input, or "";
// stdoutFile: a file that receives its standard output, or ""; with
// errorsToo its standard error goes there as well.
int RunProgram(const std::vector<std::string>& argv, const std::string& stdinFile = "",
               const std::string& stdoutFile = "", bool errorsToo = false);
// The same program started beside the caller, who waits for it: its process
// id, or -1 when it could not be started.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& stdinFile = "",
                   const std::string& stdoutFile = "", bool errorsToo = false);

}  // namespace testing_support
