// sparlo-demo-documents FOLDER: writes the demo's sample document
// (sample.ps, three pages of text and shapes) and sample check (check.ps, a
// check with its MICR line on a Letter page) into FOLDER.
#include <cstdio>
#include <fstream>
#include <string>

#include "synthetic_check.h"

namespace {

const char* kSampleDocument = R"(%!PS-Adobe-3.0
%%Title: Tovik Sparlo sample document
<< /PageSize [612 792] >> setpagedevice
/Helvetica-Bold findfont 28 scalefont /title exch def
/Times-Roman findfont 12 scalefont /body exch def
1 1 3 {
  /page exch def
  title setfont 72 700 moveto (Tovik Sparlo sample, page ) show page 3 string cvs show
  body setfont
  0 1 30 { /line exch def 72 660 line 14 mul sub moveto
    (Every page of this document is printed with a share of its dots removed.) show } for
  0.2 setgray 72 120 200 120 rectfill
  0.6 0.1 0.1 setrgbcolor 320 120 220 120 rectfill
  0 setgray 4 setlinewidth newpath 420 260 60 0 360 arc stroke
  showpage
} for
)";

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sparlo-demo-documents FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  checktest::Page check;
  checktest::AddCheck(check, mirle::kMicrCandidateRegions[0]);
  check.texts.push_back({0.6, 0.7, 14, "TOVIK SAMPLE BANK"});
  check.texts.push_back({0.6, 1.4, 12, "Pay to the order of  A. N. Example          $ 125.00"});
  check.texts.push_back({0.6, 1.8, 12, "One hundred twenty-five and 00/100 dollars"});
  if (!Write(folder + "/sample.ps", kSampleDocument) || !Write(folder + "/check.ps", checktest::PostScript({check}))) {
    std::fprintf(stderr, "sparlo-demo-documents: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
