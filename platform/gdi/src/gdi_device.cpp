// Device descriptions, the DEVMODE merge and the page a DC sees.
#include "platform/gdi_device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <strings.h>

#include "platform/gdi_dc.h"

namespace platform {

using namespace win;

namespace {

// These are the papers a generic PDF device offers and the only ones StandardPaper finds. Sizes
// are width then length in tenths of a millimetre, so Letter's 2159 is 215.9 mm.
const PaperSize kStandardPapers[] = {
    {DMPAPER_LETTER, "Letter", 2159, 2794},
    {DMPAPER_LEGAL, "Legal", 2159, 3556},
    {DMPAPER_A4, "A4", 2100, 2970},
    {DMPAPER_B5, "B5 (JIS)", 1820, 2570},
};

// The wider list is used for name lookup and KnownPapers. PaperNamed returns the first match in
// this order.
const PaperSize kKnownPapers[] = {
    {DMPAPER_LETTER, "Letter", 2159, 2794},   {DMPAPER_TABLOID, "Tabloid", 2794, 4318},
    {DMPAPER_LEGAL, "Legal", 2159, 3556},     {DMPAPER_EXECUTIVE, "Executive", 1842, 2667},
    {DMPAPER_A3, "A3", 2970, 4200},           {DMPAPER_A4, "A4", 2100, 2970},
    {DMPAPER_A5, "A5", 1480, 2100},           {DMPAPER_B4, "B4 (JIS)", 2570, 3640},
    {DMPAPER_B5, "B5 (JIS)", 1820, 2570},
};

// "B5" names "B5 (JIS)": a paper is known by its name up to a note in brackets.
bool NamesPaper(const std::string& text, const std::string& name) {
  // The short name is everything before " (", so "B5 (JIS)" also answers to "B5". A name with no
  // bracket has find return npos, and substr then keeps the whole name. Both comparisons ignore
  // case, so "a4" matches "A4".
  const std::string shortName = name.substr(0, name.find(" ("));
  return strcasecmp(text.c_str(), name.c_str()) == 0 || strcasecmp(text.c_str(), shortName.c_str()) == 0;
}

// lround rounds halves away from zero, so 2.5 becomes 3.
int Round(double v) { return static_cast<int>(std::lround(v)); }

// Pixels for tenths of a millimetre and for thousandths of an inch.
int TenthsMmToPixels(int tenths, int dpi) { return Round(tenths * static_cast<double>(dpi) / 254.0); }
// For example, 250 mils at 300 dpi is 75 pixels, and 2159 tenths of a millimetre at 300 dpi is
// exactly 2550 pixels.
int MilsToPixels(int mils, int dpi) { return Round(mils * static_cast<double>(dpi) / 1000.0); }

// The device must list at least one resolution, since front() is read unchecked. DMRES_HIGH picks
// the highest and DMRES_DRAFT or DMRES_LOW the lowest. Any other non-positive quality, such as
// DMRES_MEDIUM, falls back to the first listed. A positive quality counts as dpi and picks the
// nearest value, with ties kept by the earlier entry: {300, 600, 1200} with 720 gives 600.
int ChooseResolution(const DeviceDescription& device, SHORT quality) {
  const auto& r = device.resolutions;
  int low = r.front(), high = r.front();
  for (int v : r) low = std::min(low, v), high = std::max(high, v);
  if (quality == DMRES_HIGH) return high;
  if (quality == DMRES_DRAFT || quality == DMRES_LOW) return low;
  if (quality <= 0) return r.front();
  int best = r.front();
  for (int v : r)
    if (std::abs(v - quality) < std::abs(best - quality)) best = v;
  return best;
}

}  // namespace

// Returns null for codes outside the standard list, even ones kKnownPapers has.
const PaperSize* StandardPaper(SHORT code) {
  for (const auto& p : kStandardPapers)
    if (p.code == code) return &p;
  return nullptr;
}

std::vector<PaperSize> KnownPapers() { return {std::begin(kKnownPapers), std::end(kKnownPapers)}; }

const PaperSize* PaperNamed(const std::string& name) {
  for (const auto& p : kKnownPapers)
    if (NamesPaper(name, p.name)) return &p;
  return nullptr;
}

// The single resolution also fills dmPrintQuality and dmYResolution. dmFields here bounds what
// MergeDevMode can later take from a caller's DEVMODE, because only bits set on both sides are
// copied.
DeviceDescription GenericPdfDevice(int dpi) {
  DeviceDescription d;
  d.resolutions = {dpi};
  d.papers.assign(std::begin(kStandardPapers), std::end(kStandardPapers));
  d.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
  DEVMODEA& m = d.devMode;
  m.dmSpecVersion = DM_SPECVERSION;
  m.dmDriverVersion = 0x0100;
  m.dmSize = sizeof(DEVMODEA);
  m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
               DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR | DM_DUPLEX | DM_COLLATE | DM_TTOPTION;
  m.dmOrientation = DMORIENT_PORTRAIT;
  m.dmPaperSize = DMPAPER_LETTER;
  m.dmScale = 100;
  m.dmCopies = 1;
  m.dmPrintQuality = static_cast<SHORT>(dpi);
  m.dmYResolution = static_cast<SHORT>(dpi);
  m.dmColor = DMCOLOR_COLOR;
  m.dmDuplex = DMDUP_SIMPLEX;
  m.dmCollate = DMCOLLATE_TRUE;
  m.dmTTOption = DMTT_DOWNLOAD;
  return d;
}

// Returns an empty string when the description passes, else a message for the first problem found.
// Margins are in thousandths of an inch and paper in tenths of a millimetre. The printable test
// compares width / 254 inches against margins / 1000 inches, cross-multiplied to stay in integers:
// A4's 2100 fails once left plus right reaches 8268 mils. Per-paper overrides are checked through
// MarginsOf, so each paper is checked with the margins it will actually use.
std::string CheckDeviceDescription(const DeviceDescription& device) {
  if (device.resolutions.empty()) return "the device has no resolution";
  for (int r : device.resolutions)
    if (r < 10 || r > 9600) return "the resolution " + std::to_string(r) + " dpi is out of range";
  if (device.papers.empty()) return "the device has no paper size";
  if (device.marginLeft < 0 || device.marginTop < 0 || device.marginRight < 0 || device.marginBottom < 0)
    return "a margin is negative";
  for (const auto& p : device.papers) {
    const PaperMargins m = device.MarginsOf(p.code);
    if (p.width < 100 || p.length < 100 || p.width > 100000 || p.length > 100000)
      return "the paper " + p.name + " has a size out of range";
    if (m.left < 0 || m.top < 0 || m.right < 0 || m.bottom < 0) return "a margin is negative";
    if (p.width * 1000 <= (m.left + m.right) * 254 || p.length * 1000 <= (m.top + m.bottom) * 254)
      return "the margins leave nothing printable on " + p.name;
  }
  if (device.bandHeight < 0) return "the band height is negative";
  return {};
}

// A margin set for the paper code wins; otherwise the device-wide margins apply.
PaperMargins DeviceDescription::MarginsOf(SHORT paperCode) const {
  if (auto own = paperMargins.find(paperCode); own != paperMargins.end()) return own->second;
  return PaperMargins{marginLeft, marginTop, marginRight, marginBottom};
}

void MergeDevMode(DEVMODEA& base, const DEVMODEA& in) {
  // Only fields flagged in both DEVMODEs are taken, so a flag in `in` that base does not accept is
  // ignored. base.dmFields itself is not changed.
  const DWORD take = in.dmFields & base.dmFields;
  auto copy = [&](DWORD bit, auto& to, const auto& from) {
    // sizeof(to) copies the whole field, so dmFormName moves as one array.
    if (take & bit) std::memcpy(&to, &from, sizeof(to));
  };
  copy(DM_ORIENTATION, base.dmOrientation, in.dmOrientation);
  copy(DM_PAPERSIZE, base.dmPaperSize, in.dmPaperSize);
  copy(DM_PAPERLENGTH, base.dmPaperLength, in.dmPaperLength);
  copy(DM_PAPERWIDTH, base.dmPaperWidth, in.dmPaperWidth);
  copy(DM_SCALE, base.dmScale, in.dmScale);
  copy(DM_COPIES, base.dmCopies, in.dmCopies);
  copy(DM_DEFAULTSOURCE, base.dmDefaultSource, in.dmDefaultSource);
  copy(DM_PRINTQUALITY, base.dmPrintQuality, in.dmPrintQuality);
  copy(DM_COLOR, base.dmColor, in.dmColor);
  copy(DM_DUPLEX, base.dmDuplex, in.dmDuplex);
  copy(DM_YRESOLUTION, base.dmYResolution, in.dmYResolution);
  copy(DM_TTOPTION, base.dmTTOption, in.dmTTOption);
  copy(DM_COLLATE, base.dmCollate, in.dmCollate);
  copy(DM_FORMNAME, base.dmFormName, in.dmFormName);
  copy(DM_LOGPIXELS, base.dmLogPixels, in.dmLogPixels);
  copy(DM_BITSPERPEL, base.dmBitsPerPel, in.dmBitsPerPel);
  copy(DM_PELSWIDTH, base.dmPelsWidth, in.dmPelsWidth);
  copy(DM_PELSHEIGHT, base.dmPelsHeight, in.dmPelsHeight);
  copy(DM_NUP, base.dmNup, in.dmNup);
  copy(DM_MEDIATYPE, base.dmMediaType, in.dmMediaType);
  copy(DM_DITHERTYPE, base.dmDitherType, in.dmDitherType);
}

// kMinimum is the byte count up to and including dmFields. The declared dmSize must cover that and
// fit in what the caller supplied. A shorter structure leaves its missing tail fields zero from
// the reset. Driver-private bytes after the structure are never copied, which is why dmDriverExtra
// is cleared and dmSize is normalised.
bool ReadDevMode(const void* data, std::size_t available, DEVMODEA& out) {
  constexpr std::size_t kMinimum = offsetof(DEVMODEA, dmFields) + sizeof(DWORD);
  if (data == nullptr || available < kMinimum) return false;
  WORD size;
  std::memcpy(&size, static_cast<const BYTE*>(data) + offsetof(DEVMODEA, dmSize), sizeof(size));
  if (size < kMinimum || size > available) return false;
  out = DEVMODEA{};
  std::memcpy(&out, data, std::min<std::size_t>(size, sizeof(DEVMODEA)));
  out.dmSize = sizeof(DEVMODEA);
  out.dmDriverExtra = 0;
  return true;
}

// Both dpi values come from dmPrintQuality alone. Explicit positive paper width and length
// override the paper code but keep the device-wide margins. Otherwise the paper is looked up by
// code, and the last match wins. An unknown code falls back to the first paper, so papers must not
// be empty. Example: Letter at 300 dpi with 250-mil margins gives a 2550 by 3300 page and a
// printable 2400 by 3150 area at offset (75, 75). In landscape that becomes 3300 by 2550 and 3150
// by 2400.
PageGeometry ComputePageGeometry(const DeviceDescription& device, const DEVMODEA& dm) {
  PageGeometry g;
  g.dpiX = g.dpiY = ChooseResolution(device, dm.dmPrintQuality);
  int width, length;
  PaperMargins margins{device.marginLeft, device.marginTop, device.marginRight, device.marginBottom};
  if (dm.dmPaperWidth > 0 && dm.dmPaperLength > 0) {
    width = dm.dmPaperWidth;
    length = dm.dmPaperLength;
  } else {
    const PaperSize* paper = &device.papers.front();
    for (const auto& p : device.papers)
      if (p.code == dm.dmPaperSize) paper = &p;
    width = paper->width;
    length = paper->length;
    margins = device.MarginsOf(paper->code);
  }
  const int w = TenthsMmToPixels(width, g.dpiX), h = TenthsMmToPixels(length, g.dpiY);
  const int left = MilsToPixels(margins.left, g.dpiX), right = MilsToPixels(margins.right, g.dpiX);
  const int top = MilsToPixels(margins.top, g.dpiY), bottom = MilsToPixels(margins.bottom, g.dpiY);
  g.landscape = dm.dmOrientation == DMORIENT_LANDSCAPE;
  if (g.landscape) {
    // The portrait page turned: its top edge becomes the left one.
    g.paperWidth = length, g.paperLength = width;
    g.physicalWidth = h, g.physicalHeight = w;
    g.offsetX = top, g.offsetY = left;
    g.printableWidth = h - top - bottom, g.printableHeight = w - left - right;
  } else {
    g.paperWidth = width, g.paperLength = length;
    g.physicalWidth = w, g.physicalHeight = h;
    g.offsetX = left, g.offsetY = top;
    g.printableWidth = w - left - right, g.printableHeight = h - top - bottom;
  }
  // Explicit DEVMODE sizes are not checked against the margins, so the printable size can come out
  // negative; the clamp holds it at 0.
  g.printableWidth = std::max(g.printableWidth, 0);
  g.printableHeight = std::max(g.printableHeight, 0);
  return g;
}

}  // namespace platform
