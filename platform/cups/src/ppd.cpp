// A generic PostScript printer description: the paper, printable-area and
// resolution entries the print service's filters read, nothing more.
#include "platform/cups/ppd.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace platform::cups {

namespace {

// Points (1/72 inch) of tenths of a millimetre and of thousandths of an inch.
double PointsOfTenthsMm(int tenths) { return tenths * 72.0 / 254.0; }
// With 250 mils (a quarter inch) this gives 18 points, the margin used in the ImageableArea
// example below.
double PointsOfMils(int mils) { return mils * 72.0 / 1000.0; }

// Prints with two decimals, then trims trailing zeros and a bare point. So 612.00 gives "612",
// 841.90 gives "841.9", and 595.28 stays as it is.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// "B5 (JIS)" gives "B5"; blanks go.
std::string PaperKeyword(const std::string& name) {
  // Everything from the first " (" on is dropped, and then every blank. So "B5 (JIS)" gives "B5",
  // and "Legal Extra" gives "LegalExtra". A name with no " (" is kept whole apart from its blanks.
  std::string keyword;
  for (char c : name.substr(0, name.find(" (")))
    if (c != ' ') keyword += c;
  return keyword;
}

// PostScript passes as the filters made it; PDF goes to pdftops alone, not
// through pdftopdf first, which lays every page out on the queue's paper
// (the cost keeps PostScript off the road through PDF).
constexpr const char* kDocumentPaperFilters =
    "*cupsFilter2: \"application/vnd.cups-postscript application/vnd.cups-postscript 0 -\"\n"
    "*cupsFilter2: \"application/pdf application/vnd.cups-postscript 100 pdftops\"\n";

// Only printable ASCII without a double quote passes, because the value is written inside quoted
// PPD strings where a quote would end the string early. Empty text fails.
bool PlainText(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E || c == '"') return false;
  return !text.empty();
}

}  // namespace

// Builds one PageSize, PageRegion, ImageableArea and PaperDimension line per paper, and one
// Resolution line per resolution, then joins them into a single PPD text. The defaults are the
// first paper and the first resolution.
std::string PostScriptPpd(const std::string& modelName, const DeviceDescription& device, PagePaper pages) {
  if (!PlainText(modelName)) throw std::invalid_argument("the model name cannot go into a printer description");
  if (std::string why = CheckDeviceDescription(device); !why.empty()) throw std::invalid_argument(why);
  // Any mode other than monochrome counts as colour.
  const bool color = device.devMode.dmColor != win::DMCOLOR_MONOCHROME;

  std::string sizes, regions, areas, dimensions;
  std::set<std::string> keywords;
  for (const PaperSize& paper : device.papers) {
    const std::string keyword = PaperKeyword(paper.name);
    // Keywords must be unique after trimming, so "B5 (JIS)" and "B5 (ISO)" both become "B5" and
    // the second one throws. ':' and '/' are refused because they separate the keyword from its
    // shown text and from its value in each entry.
    if (!PlainText(keyword) || keyword.find_first_of(":/") != std::string::npos || !keywords.insert(keyword).second)
      throw std::invalid_argument("the paper \"" + paper.name + "\" cannot go into a printer description");
    // The option keyword, then the name as shown to users, e.g. "B5/B5 (JIS)".
    const std::string entry = keyword + "/" + paper.name;
    const double width = PointsOfTenthsMm(paper.width), length = PointsOfTenthsMm(paper.length);
    // For PagePaper::Document the code is empty, so the page device keeps the document's own size.
    // Otherwise Letter (2159 × 2794 tenths of a millimetre) sets PageSize [612 792].
    const std::string setup = pages == PagePaper::Document
                                  ? "\"\""
                                  : "\"<</PageSize[" + Number(width) + " " + Number(length) + "]/ImagingBBox null>>setpagedevice\"";
    sizes += "*PageSize " + entry + ": " + setup + "\n";
    regions += "*PageRegion " + entry + ": " + setup + "\n";
    // The margins are in mils. ImageableArea lists left, bottom, right and top in points from the
    // sheet's lower-left corner, so Letter with 250-mil margins gives "18 18 594 774".
    const PaperMargins margins = device.MarginsOf(paper.code);
    areas += "*ImageableArea " + entry + ": \"" + Number(PointsOfMils(margins.left)) + " " +
             Number(PointsOfMils(margins.bottom)) + " " + Number(width - PointsOfMils(margins.right)) + " " +
             Number(length - PointsOfMils(margins.top)) + "\"\n";
    // The whole sheet, e.g. A4 (2100 × 2970) gives "595.28 841.89".
    dimensions += "*PaperDimension " + entry + ": \"" + Number(width) + " " + Number(length) + "\"\n";
  }
  std::string resolutions;
  // The same resolution is used in both directions, e.g. 300 gives "*Resolution 300dpi/300 DPI"
  // with HWResolution[300 300].
  for (int dpi : device.resolutions) {
    const std::string r = std::to_string(dpi);
    resolutions += "*Resolution " + r + "dpi/" + r + " DPI: \"<</HWResolution[" + r + " " + r + "]>>setpagedevice\"\n";
  }
  // This goes through the same PaperKeyword as the entries above, so the default names one of
  // them.
  const std::string defaultPaper = PaperKeyword(device.papers.front().name);
  const std::string defaultResolution = std::to_string(device.resolutions.front()) + "dpi";

  // In Document mode, the two filter lines are appended at the end.
  return "*PPD-Adobe: \"4.3\"\n"
         "*FormatVersion: \"4.3\"\n"
         "*FileVersion: \"1.0\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"GENERIC.PPD\"\n"
         "*Manufacturer: \"Generic\"\n"
         "*Product: \"(" + modelName + ")\"\n"
         "*ModelName: \"" + modelName + "\"\n"
         "*ShortNickName: \"" + modelName + "\"\n"
         "*NickName: \"" + modelName + "\"\n"
         "*PSVersion: \"(3010.000) 0\"\n"
         "*LanguageLevel: \"3\"\n"
         "*ColorDevice: " + (color ? "True" : "False") + "\n"
         "*DefaultColorSpace: " + (color ? "RGB" : "Gray") + "\n"
         "*FileSystem: False\n"
         "*Throughput: \"1\"\n"
         "*LandscapeOrientation: Plus90\n"
         "*TTRasterizer: Type42\n"
         "*OpenUI *PageSize/Media Size: PickOne\n"
         "*OrderDependency: 10 AnySetup *PageSize\n"
         "*DefaultPageSize: " + defaultPaper + "\n" + sizes +
         "*CloseUI: *PageSize\n"
         "*OpenUI *PageRegion: PickOne\n"
         "*OrderDependency: 10 AnySetup *PageRegion\n"
         "*DefaultPageRegion: " + defaultPaper + "\n" + regions +
         "*CloseUI: *PageRegion\n"
         "*DefaultImageableArea: " + defaultPaper + "\n" + areas +
         "*DefaultPaperDimension: " + defaultPaper + "\n" + dimensions +
         "*OpenUI *Resolution/Resolution: PickOne\n"
         "*OrderDependency: 10 DocumentSetup *Resolution\n"
         "*DefaultResolution: " + defaultResolution + "\n" + resolutions +
         "*CloseUI: *Resolution\n"
         "*DefaultFont: Courier\n"
         "*Font Courier: Standard \"(002.004S)\" Standard ROM\n" +
         (pages == PagePaper::Document ? kDocumentPaperFilters : "");
}

}  // namespace platform::cups
