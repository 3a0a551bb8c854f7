#include "branding_text.h"

#include <array>
#include <sstream>

#include "framework7/product/pelnor_defs.h"

namespace sparlo_config {

namespace {

constexpr std::array<const char*, 5> kUrlKeys = {"HomePageUrl", "TechSupportUrl", "ResourcesUrl", "UpdateUrl", "DownloadUrl"};
constexpr std::array<const char*, 2> kMailKeys = {"ContactEmail", "ServiceEmail"};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) { return Lower(s.substr(0, prefix.size())) == prefix; }

bool IsWebLink(const std::string& v) {
  return StartsWithNoCase(v, "https://") || StartsWithNoCase(v, "http://") || StartsWithNoCase(v, "mailto:");
}

// A plain e-mail address: one "@", no scheme, no blanks or quotes.
bool IsMailAddress(const std::string& v) {
  if (StartsWithNoCase(v, "mailto:")) return true;
  const auto at = v.find('@');
  return at != std::string::npos && at > 0 && at + 1 < v.size() && v.find('@', at + 1) == std::string::npos &&
         v.find_first_of(" \t:\"'<>") == std::string::npos;
}

template <std::size_t N>
const char* Canonical(const std::array<const char*, N>& keys, const std::string& lowerKey) {
  for (const char* k : keys)
    if (Lower(k) == lowerKey) return k;
  return nullptr;
}

}  // namespace

std::string ProductLinks::Value(const std::string& name) const {
  auto it = values.find(name);
  return it == values.end() ? std::string() : it->second;
}

ProductLinks DefaultProductLinks() {
  ProductLinks links;
  links.values = fw7::pelnor::DefaultLinkValues();
  return links;
}

BrandingText ParseBrandingText(const std::string& text,
                               const std::function<void(const std::string&, const std::string&)>& rejected) {
  BrandingText result;
  std::istringstream lines(text.size() <= kLongestBrandingFile ? text : std::string());
  std::string line;
  while (std::getline(lines, line)) {
    // Lines end with CR LF, LF or a lone CR.
    std::istringstream parts(line);
    std::string piece;
    while (std::getline(parts, piece, '\r')) {
      const auto eq = piece.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = Lower(Trim(piece.substr(0, eq)));
      const std::string value = Trim(piece.substr(eq + 1));
      if (key == "version") {
        result.version = value;
      } else if (key == "oemprinter") {
        result.oemPrinters.push_back(value);
      } else if (key == "copyright") {
        std::string notice = value;
        if (auto at = notice.find("#169"); at != std::string::npos) notice.replace(at, 4, "\xA9");
        result.links["CopyRight"] = notice;
      } else if (const char* url = Canonical(kUrlKeys, key)) {
        if (IsWebLink(value))
          result.links[url] = value;
        else if (rejected)
          rejected(url, value);
      } else if (const char* mail = Canonical(kMailKeys, key)) {
        if (IsMailAddress(value))
          result.links[mail] = value;
        else if (rejected)
          rejected(mail, value);
      }
    }
  }
  return result;
}

void ApplyBrandingLinks(const BrandingText& branding, ProductLinks& links) {
  for (const auto& [key, value] : branding.links) links.values[key] = value;
}

std::string BrandingVersion(const std::string& text) { return ParseBrandingText(text).version; }

}  // namespace sparlo_config
