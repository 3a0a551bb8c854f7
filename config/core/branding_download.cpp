#include "branding_download.h"

#include <filesystem>

#include "branding_text.h"
#include "framework7/product/tarvo_utils.h"
#include "platform/process.h"
#include "platform/web/http.h"

namespace sparlo_config {

namespace fs = std::filesystem;

namespace {

bool Fetch(const std::string& url, const std::string& file) {
  if (url.rfind("file:", 0) == 0) {
    std::string path = url.substr(5);
    if (path.rfind("//", 0) == 0) path.erase(0, 2);
    std::error_code error;
    if (fs::file_size(path, error) > kLongestBrandingFile || error) return false;
    return fs::copy_file(path, file, fs::copy_options::overwrite_existing, error) && !error;
  }
  if (web::LocationScheme(url) != "https") return false;
  web::HttpRequest request;
  request.url = url;
  request.localFile = file;
  std::int64_t received = 0;
  web::HttpListener listener;
  listener.onData = [&](std::int64_t bytes, std::string_view) { received = bytes; };
  listener.aborted = [&] { return received > std::int64_t(kLongestBrandingFile); };
  web::Transfer(request, listener);
  return received <= std::int64_t(kLongestBrandingFile);
}

}  // namespace

bool DownloadProductSettingsFile(const TConfigProgram& program, const std::string& downloadUrl) {
  const std::string& shared = program.Files.BrandingFile;
  if (shared.empty()) return false;
  const std::string url = downloadUrl + "Sparlo.ssf";
  const std::string fresh = shared + ".new." + std::to_string(win::GetCurrentProcessId());
  bool fetched = false;
  try {
    fetched = Fetch(url, fresh);
  } catch (const std::exception& e) {
    program.Log("Could not download Sparlo.ssf: " + web::RedactedLocation(url) + ": " + e.what());
  }
  if (!fetched) program.Log("Could not download Sparlo.ssf");
  std::error_code error;
  bool replaced = false;
  if (fetched && fs::is_regular_file(fresh, error) && fs::file_size(fresh, error) <= kLongestBrandingFile &&
      fw7::CTarvoUtils::IsEncryptedFile(fresh) &&
      (!fs::exists(shared, error) || CompareProductFileVersion(shared, fresh) < 0)) {
    fs::rename(fresh, shared, error);
    replaced = !error;
  }
  fs::remove(fresh, error);
  return replaced;
}

}  // namespace sparlo_config
