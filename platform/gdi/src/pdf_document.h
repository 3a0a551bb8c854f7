// Writes one PDF document front to back through a sink: the header, each
// page's images as they are drawn, the page's content when it ends, then the
// page tree, the document information and the cross-reference table. Only
// the current page's content and the object offsets stay in memory. The
// small pieces (object headers, page records) reach the sink gathered, at
// the latest when their page ends.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_buffer.h"

namespace platform::pdf {

// Samples for one Flate stream: gathered as they are added and compressed
// in one call at the end (the fast compressor works on whole buffers).
class FlateStream {
 public:
  FlateStream();
  ~FlateStream();
  FlateStream(const FlateStream&) = delete;
  FlateStream& operator=(const FlateStream&) = delete;

  void Add(const void* data, std::size_t size);
  // Room for `size` more samples, to be written in place (its bytes are not
  // set); valid until the next call.
  unsigned char* Extend(std::size_t size);
  // Takes back the last `size` samples.
  void Shrink(std::size_t size);
  // The compressed stream (zlib format); the stream is empty again after.
  std::string Finish();

 private:
  ByteBuffer in_;
};

// An image XObject: its dictionary entries besides the type, length and
// filter (Width, Height, ColorSpace, BitsPerComponent, ...) and its samples
// after Flate.
struct Image {
  std::string entries;
  std::string samples;
};

class DocumentWriter {
 public:
  // The sink takes the document's bytes in order; false stops the writer.
  using Sink = std::function<bool(const void* data, std::size_t size)>;
  // `title` is 8-bit text (Windows-1252).
  DocumentWriter(Sink sink, std::string_view title);

  void BeginPage(double widthPoints, double heightPoints);
  // Content operators of the current page.
  void AppendContent(std::string_view operators);
  // Writes the image now; its resource name on the current page.
  std::string AddImage(const Image& image);
  void EndPage();
  // The page tree, information and cross-reference table.
  void Finish();

  // The sink refused bytes; everything after was dropped. Known for every
  // byte of a page once the page has ended.
  bool Failed() const { return failed_; }
  bool InPage() const { return inPage_; }
  int Pages() const { return static_cast<int>(pageObjects_.size()); }

 private:
  int NewObject();
  void BeginObject(int number);
  void WriteStreamObject(int number, const std::string& dictionary, const std::string& data);
  void Write(std::string_view bytes);
  // Hands the gathered small pieces to the sink.
  void Flush();

  Sink sink_;
  std::string title_;
  bool failed_ = false;
  std::size_t offset_ = 0;  // of the next byte in the document
  std::string gathered_;    // small pieces not yet handed to the sink
  std::vector<std::size_t> objectOffsets_;  // [n - 1]: object n
  std::vector<int> pageObjects_;
  bool inPage_ = false;
  double pageWidth_ = 0, pageHeight_ = 0;
  std::string content_;
  std::vector<std::pair<std::string, int>> pageImages_;  // resource name, object
};

// A number in content operators: fixed notation, at most four decimals.
std::string Number(double value);

// 8-bit text (Windows-1252) as a PDF text string: literal when it is plain
// printable ASCII, else UTF-16BE in hexadecimal.
std::string TextString(std::string_view text);

}  // namespace platform::pdf
