// The exports. Nothing is thrown across them: a failure ends the call after
// its code has been recorded for MirleGetLastErrorMessage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "bitmap_page.h"
#include "micr_search.h"
#include "mirle/mirle.h"
#include "mirle_error.h"
#include "mirle_wendlib.h"
#include "platform/dynlib.h"
#include "platform/gdi_bmp.h"
#include "platform/version.h"
#include "platform/version_text.h"

namespace {

using mirle::MirleException;

// This library's file, or "" when it cannot be obtained.
std::string OwnFileName() { return platform::ModuleFileOf(reinterpret_cast<const void*>(&OwnFileName)); }

std::string FolderOf(const std::string& file) {
  const auto slash = file.find_last_of('/');
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

// WendLib and its network file lie beside this library. Taken on first use,
// not while the library is being loaded: the loader's lock is held then.
const std::string& LibraryFolder() {
  static const std::string folder = FolderOf(OwnFileName());
  return folder;
}

using platform::HandOutText;

}  // namespace

extern "C" {

MIRLE_EXPORT void MirleGetMicrLineRegions(win::HBITMAP bitmap, int resolution, int /*reserved*/, char** regions) {
  if (regions == nullptr) return;
  *regions = nullptr;
  try {
    mirle::BitmapPage page;
    if (resolution <= 0 || resolution > mirle::kMaxResolution || !page.Wrap(bitmap)) return;
    mirle::WendLibClassifier classifier(LibraryFolder());
    const auto found = mirle::FindMicrLineRegions(page.View(), resolution, classifier);
    if (found.empty()) return;
    const std::string text = micr::FormatMicrLineRegions(found);
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) throw MirleException(mirle::kMemoryError);
    std::memcpy(copy, text.c_str(), text.size() + 1);
    *regions = copy;
  } catch (const MirleException&) {
    // Its code is recorded.
  } catch (const std::bad_alloc&) {
    mirle::RecordMirleError(mirle::kMemoryError);
  } catch (...) {
    mirle::RecordMirleError(mirle::kGenericError);
  }
}

MIRLE_EXPORT int MirleFreeMem(void** p) {
  if (p == nullptr) {
    mirle::RecordMirleError(mirle::kMemoryError);
    return mirle::kMemoryError;
  }
  std::free(*p);
  return 0;
}

MIRLE_EXPORT int MirleGetMem(void** p, int size) {
  void* block = p != nullptr && size >= 0 ? std::malloc(std::size_t(size > 0 ? size : 1)) : nullptr;
  if (block == nullptr) {
    mirle::RecordMirleError(mirle::kMemoryError);
    return mirle::kMemoryError;
  }
  *p = block;
  return 0;
}

MIRLE_EXPORT void MirleGetLastErrorMessage(char* buffer, int* size) {
  HandOutText(mirle::MirleErrorMessage(mirle::LastMirleErrorCode()), buffer, size);
}

MIRLE_EXPORT void MirleGetVersion(char* buffer, int* size) {
  if (size == nullptr) return;
  try {
    const std::string file = OwnFileName();
    if (file.empty()) {
      *size = 0;
      return;
    }
    HandOutText(platform::FileVersionText(file), buffer, size);
  } catch (...) {
    *size = 0;
  }
}

MIRLE_EXPORT void MirleSaveBitmapToFile(win::HBITMAP bitmap, const char* fileName) {
  if (fileName == nullptr) return;
  try {
    platform::SaveBmpFile(bitmap, fileName);
  } catch (...) {
    // A handle that cannot be read writes nothing.
  }
}

}  // extern "C"
