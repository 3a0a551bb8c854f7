// The plain text of the branding and link file: key=value lines that replace
// the product's links and rights notice, give the file's version and name the
// supported printer models.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sparlo_config {

// The values the branding file may replace, with the program's defaults.
struct ProductLinks {
  // "HomePageUrl", "ContactEmail", "ServiceEmail", "TechSupportUrl",
  // "ResourcesUrl", "UpdateUrl", "DownloadUrl", "CopyRight".
  std::map<std::string, std::string> values;
  std::string Value(const std::string& name) const;
};
ProductLinks DefaultProductLinks();

struct BrandingText {
  std::string version;
  std::map<std::string, std::string> links;  // canonical key -> value
  std::vector<std::string> oemPrinters;      // in file order
};

// The branding text is at most this long; longer files are not read.
constexpr std::size_t kLongestBrandingFile = 1u << 20;

// Reads the lines: key and value trimmed around the first "=", keys without
// case, a later line wins, every OEMPRINTER line adds a model; "#169" in the
// rights notice becomes the circled C of the 8-bit code page. A link that is
// neither http(s) nor mailto (nor a plain address for the e-mail keys) is
// left out and reported to `rejected`.
BrandingText ParseBrandingText(const std::string& text,
                               const std::function<void(const std::string& key, const std::string& value)>& rejected = {});

// Applies parsed values to the links; the caller replaces its model list.
void ApplyBrandingLinks(const BrandingText& branding, ProductLinks& links);

// The "Version" line of a branding text, empty without one.
std::string BrandingVersion(const std::string& text);

}  // namespace sparlo_config
