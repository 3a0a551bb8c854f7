// Text operations on locations (unit KuWebUtils).
#pragma once
#include <string>

namespace rumbo {

class CUrl {
 public:
  enum Kind { Http = 0, Https = 1, Ftp = 2, File = 3 };

  // Trims; a text with "://" stays as it is unless `replaceScheme`, which
  // keeps the part after "://" (trimmed); then the kind's prefix goes in
  // front ("http://", "https://", "ftp://", "file:///"; a file name without
  // a folder is first made a full path); other kinds add nothing.
  static std::string Normalize(int kind, const std::string& text, bool replaceScheme);
  // The part after "://" (trimmed); after "file:///" one leading "/" less.
  static std::string StripScheme(const std::string& text);
  // The part of StripScheme before the first "/" (or "\" when there is no
  // "/"); empty when there is neither.
  static std::string Host(const std::string& text);
  // StripScheme without the host, one leading "/" or "\" and any "?" part.
  static std::string Path(const std::string& text);
};

}  // namespace rumbo
