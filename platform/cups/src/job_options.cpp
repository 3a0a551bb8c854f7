#include "platform/cups/job_options.h"

#include <cstdlib>
#include <utility>

#include "connection.h"  // libcups, with its PWG media names

namespace platform::cups {

namespace {

// PWG sizes are in hundredths of a millimetre.
MediaSize SizeOf(const pwg_media_t& media) {
  MediaSize size{(media.width + 5) / 10, (media.length + 5) / 10};
  if (size.width > size.length) std::swap(size.width, size.length);
  return size;
}

}  // namespace

std::optional<MediaSize> MediaNamed(const std::string& name) {
  if (name.empty()) return std::nullopt;
  pwg_media_t* media = pwgMediaForPWG(name.c_str());
  if (media == nullptr) media = pwgMediaForLegacy(name.c_str());
  if (media == nullptr) media = pwgMediaForPPD(name.c_str());
  if (media == nullptr || media->width <= 0 || media->length <= 0) return std::nullopt;
  return SizeOf(*media);
}

std::optional<PaperSize> KnownPaperOfSize(const MediaSize& size) {
  for (const PaperSize& paper : KnownPapers())
    if (std::abs(paper.width - size.width) <= 2 && std::abs(paper.length - size.length) <= 2) return paper;
  return std::nullopt;
}

std::optional<MediaSize> QueueDefaultMedia(const std::string& queue) {
  Connection connection;
  ipp_t* request = QueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "media-default");
  Ipp response(cupsDoRequest(connection, request, "/"));
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return std::nullopt;
    throw connection.Failure("a look at the paper of " + queue);
  }
  ipp_attribute_t* media = ippFindAttribute(response.get(), "media-default", IPP_TAG_ZERO);
  const char* name = media != nullptr ? ippGetString(media, 0, nullptr) : nullptr;
  return name != nullptr ? MediaNamed(name) : std::nullopt;
}

}  // namespace platform::cups
