// A destination's device in the terms of a printer driver: papers with their
// DMPAPER codes and printable areas, resolutions, colour and the default
// settings.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "destination.h"
#include "platform/cups/destinations.h"
#include "platform/devmode.h"

namespace platform::cups {

using namespace win;

namespace {

constexpr std::size_t kMostPapers = 64;
constexpr std::size_t kMostResolutions = 16;
constexpr int kSizeTolerance = 5;  // tenths of a millimetre

int Round(double v) { return static_cast<int>(std::lround(v)); }
// The scheduler measures in hundredths of a millimetre.
int TenthsMm(int hundredths) { return Round(hundredths / 10.0); }
int Mils(int hundredths) { return Round(hundredths * 1000.0 / 2540.0); }

// The driver's name and code of a paper the platform knows by size; others
// get the driver's own codes above DMPAPER_USER, in the order they come.
PaperSize PaperOf(const cups_size_t& size, const std::string& localName, SHORT& nextOwnCode) {
  const int width = TenthsMm(size.width), length = TenthsMm(size.length);
  for (const PaperSize& known : KnownPapers())
    if (std::abs(known.width - width) <= kSizeTolerance && std::abs(known.length - length) <= kSizeTolerance)
      return PaperSize{known.code, known.name, width, length};
  std::string name = !localName.empty() ? localName : size.media;
  if (name.size() > 63) name.resize(63);
  return PaperSize{nextOwnCode++, name, width, length};
}

void ReadPapers(const Connection& connection, NamedDestination& dest, DeviceDescription& d) {
  cups_dinfo_t* info = dest.Info();
  const unsigned flags = CUPS_MEDIA_FLAGS_DEFAULT;
  const int count = cupsGetDestMediaCount(connection, dest.get(), info, flags);
  std::vector<PaperSize> papers;
  std::map<SHORT, PaperMargins> margins;
  SHORT nextOwnCode = DMPAPER_USER + 1;
  std::vector<std::pair<PaperSize, cups_size_t>> listed;
  for (int i = 0; i < count && papers.size() < kMostPapers; ++i) {
    cups_size_t size{};
    if (!cupsGetDestMediaByIndex(connection, dest.get(), info, i, flags, &size)) continue;
    if (size.width <= 0 || size.length <= 0) continue;
    const char* local = cupsLocalizeDestMedia(connection, dest.get(), info, flags, &size);
    PaperSize paper = PaperOf(size, local != nullptr ? local : "", nextOwnCode);
    bool seen = false;  // a borderless twin of a paper already listed
    for (const auto& p : papers) seen = seen || p.code == paper.code;
    if (seen) continue;
    const PaperMargins m{Mils(size.left), Mils(size.top), Mils(size.right), Mils(size.bottom)};
    if (paper.width * 1000 <= (m.left + m.right) * 254 || paper.length * 1000 <= (m.top + m.bottom) * 254) continue;
    papers.push_back(paper);
    margins[paper.code] = m;
  }
  if (papers.empty()) return;  // the generic device's papers stand
  // The default paper first: the user's choice for the destination, else the
  // destination's own.
  const char* media = cupsGetOption("media", dest.get()->num_options, dest.get()->options);
  if (media == nullptr)
    if (ipp_attribute_t* preferred = cupsFindDestDefault(connection, dest.get(), info, "media"))
      media = ippGetString(preferred, 0, nullptr);
  if (pwg_media_t* known = media != nullptr ? pwgMediaForPWG(media) : nullptr) {
    const int width = TenthsMm(known->width), length = TenthsMm(known->length);
    for (std::size_t i = 0; i < papers.size(); ++i)
      if (std::abs(papers[i].width - width) <= kSizeTolerance && std::abs(papers[i].length - length) <= kSizeTolerance) {
        std::rotate(papers.begin(), papers.begin() + static_cast<long>(i), papers.begin() + static_cast<long>(i) + 1);
        break;
      }
  }
  d.papers = papers;
  d.paperMargins = margins;
  const PaperMargins& first = margins[papers.front().code];
  d.marginLeft = first.left, d.marginTop = first.top, d.marginRight = first.right, d.marginBottom = first.bottom;
}

int Dpi(int value, ipp_res_t units) { return units == IPP_RES_PER_CM ? Round(value * 2.54) : value; }

void ReadResolutions(const Connection& connection, NamedDestination& dest, DeviceDescription& d) {
  cups_dinfo_t* info = dest.Info();
  std::vector<int> resolutions;
  if (ipp_attribute_t* supported = cupsFindDestSupported(connection, dest.get(), info, "printer-resolution")) {
    for (int i = 0; i < ippGetCount(supported) && resolutions.size() < kMostResolutions; ++i) {
      int y = 0;
      ipp_res_t units = IPP_RES_PER_INCH;
      const int x = ippGetResolution(supported, i, &y, &units);
      const int dpi = Dpi(x, units);
      // Square pixels only: a DC's pixels are.
      if (x != y || dpi < 10 || dpi > 9600) continue;
      if (std::find(resolutions.begin(), resolutions.end(), dpi) == resolutions.end()) resolutions.push_back(dpi);
    }
  }
  if (resolutions.empty()) return;
  if (ipp_attribute_t* preferred = cupsFindDestDefault(connection, dest.get(), info, "printer-resolution")) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int dpi = Dpi(ippGetResolution(preferred, 0, &y, &units), units);
    if (auto at = std::find(resolutions.begin(), resolutions.end(), dpi); at != resolutions.end())
      std::rotate(resolutions.begin(), at, at + 1);
  }
  d.resolutions = resolutions;
}

bool PrintsColour(const Connection& connection, NamedDestination& dest) {
  cups_dinfo_t* info = dest.Info();
  // A queue that states no colour modes prints what it is sent.
  if (cupsFindDestSupported(connection, dest.get(), info, "print-color-mode") == nullptr) return true;
  return cupsCheckDestSupported(connection, dest.get(), info, "print-color-mode", "color") != 0;
}

}  // namespace

DeviceDescription DestinationDevice(const std::string& name) {
  Connection connection;
  NamedDestination dest(connection, name);
  DeviceDescription d = GenericPdfDevice();
  ReadPapers(connection, dest, d);
  ReadResolutions(connection, dest, d);
  DEVMODEA& m = d.devMode;
  std::memset(m.dmDeviceName, 0, sizeof m.dmDeviceName);
  std::memcpy(m.dmDeviceName, dest.get()->name, std::min<std::size_t>(std::strlen(dest.get()->name), CCHDEVICENAME - 1));
  m.dmPaperSize = d.papers.front().code;
  m.dmPrintQuality = m.dmYResolution = static_cast<SHORT>(d.resolutions.front());
  m.dmColor = PrintsColour(connection, dest) ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  return d;
}

}  // namespace platform::cups
