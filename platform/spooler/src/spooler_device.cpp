#include "spooler_device.h"

#include <charconv>

#include "spooler_error.h"
#include "spooler_registry.h"

namespace platform::spooler {

using namespace win;

namespace {

constexpr std::size_t kMaxText = 4096;  // no sound value is longer
constexpr std::size_t kMaxEntries = 64;

// Comma-separated decimal numbers, each in [low, high]; `count` of them, or
// any number up to kMaxEntries when count is 0. The rest after `count` fields
// is left in `rest` when asked for.
bool ParseNumbers(const std::string& text, std::size_t count, long low, long high, std::vector<long>& out,
                  std::string* rest = nullptr) {
  if (text.size() > kMaxText) return false;
  out.clear();
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    long v = 0;
    auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || next == p || v < low || v > high) return false;
    out.push_back(v);
    p = next;
    if (count != 0 && out.size() == count) {
      if (rest == nullptr) return p == end;
      if (p == end || *p != ',') return false;
      *rest = std::string(p + 1, end);
      return true;
    }
    if (p == end) return count == 0;
    if (*p != ',' || out.size() >= kMaxEntries) return false;
    ++p;
  }
}

}  // namespace

bool ParseResolutions(const std::string& text, std::vector<int>& out) {
  std::vector<long> numbers;
  if (!ParseNumbers(text, 0, 10, 9600, numbers)) return false;
  out.assign(numbers.begin(), numbers.end());
  return true;
}

bool ParsePaper(const std::string& text, PaperSize& out) {
  std::vector<long> numbers;
  std::string name;
  if (!ParseNumbers(text, 3, 1, 100000, numbers, &name) || numbers[0] > 0x7FFF || name.size() > 64) return false;
  out = PaperSize{static_cast<SHORT>(numbers[0]), name, static_cast<int>(numbers[1]), static_cast<int>(numbers[2])};
  return true;
}

bool ParseMargins(const std::string& text, DeviceDescription& out) {
  std::vector<long> numbers;
  if (!ParseNumbers(text, 4, 0, 100000, numbers)) return false;
  out.marginLeft = static_cast<int>(numbers[0]);
  out.marginTop = static_cast<int>(numbers[1]);
  out.marginRight = static_cast<int>(numbers[2]);
  out.marginBottom = static_cast<int>(numbers[3]);
  return true;
}

std::string FormatPaper(const PaperSize& p) {
  return std::to_string(p.code) + "," + std::to_string(p.width) + "," + std::to_string(p.length) + "," + p.name;
}

std::optional<DeviceDescription> ReadDevice(const std::string& keyPath) {
  auto key = Key::Open(keyPath);
  if (!key) return std::nullopt;
  auto resolutions = key->String("Resolutions");
  if (!resolutions) return std::nullopt;
  auto bad = [&](const std::string& what) -> std::optional<DeviceDescription> {
    Fail(ERROR_INVALID_DATA, "the device description under " + keyPath + " is unsound: " + what);
  };
  DeviceDescription d = GenericPdfDevice();
  if (!ParseResolutions(*resolutions, d.resolutions)) return bad("Resolutions");
  auto papers = key->MultiString("Papers");
  if (!papers.empty()) {
    if (papers.size() > kMaxEntries) return bad("Papers");
    d.papers.clear();
    for (const auto& text : papers) {
      PaperSize paper;
      if (!ParsePaper(text, paper)) return bad("Papers");
      d.papers.push_back(paper);
    }
  }
  if (auto margins = key->String("Margins"); margins && !ParseMargins(*margins, d)) return bad("Margins");
  d.rasterCaps = static_cast<int>(key->DwordOr("RasterCaps", static_cast<DWORD>(d.rasterCaps)));
  d.bitsPerPixel = static_cast<int>(key->DwordOr("BitsPerPixel", 24));
  d.bandHeight = static_cast<int>(key->DwordOr("BandHeight", 0) & 0xFFFF);
  d.devMode.dmPrintQuality = d.devMode.dmYResolution = static_cast<SHORT>(d.resolutions.front());
  d.devMode.dmPaperSize = d.papers.front().code;
  if (auto stored = key->Binary("Default DevMode")) {
    if (!ReadDevMode(stored->data(), stored->size(), d.devMode)) return bad("Default DevMode");
  }
  if (std::string why = CheckDeviceDescription(d); !why.empty()) return bad(why);
  return d;
}

void WriteDevice(const std::string& keyPath, const DeviceDescription& d) {
  if (std::string why = CheckDeviceDescription(d); !why.empty()) Fail(ERROR_INVALID_PARAMETER, why);
  Key key = Key::Create(keyPath);
  std::string resolutions;
  for (int r : d.resolutions) resolutions += (resolutions.empty() ? "" : ",") + std::to_string(r);
  key.SetString("Resolutions", resolutions);
  std::vector<std::string> papers;
  for (const auto& p : d.papers) papers.push_back(FormatPaper(p));
  key.SetMultiString("Papers", papers);
  key.SetString("Margins", std::to_string(d.marginLeft) + "," + std::to_string(d.marginTop) + "," +
                               std::to_string(d.marginRight) + "," + std::to_string(d.marginBottom));
  key.SetDword("RasterCaps", static_cast<DWORD>(d.rasterCaps));
  key.SetDword("BitsPerPixel", static_cast<DWORD>(d.bitsPerPixel));
  key.SetDword("BandHeight", static_cast<DWORD>(d.bandHeight));
  DEVMODEA devMode = d.devMode;
  devMode.dmSize = sizeof(DEVMODEA);
  devMode.dmDriverExtra = 0;
  key.SetBinary("Default DevMode", &devMode, sizeof(devMode));
}

}  // namespace platform::spooler
