#include "pdf_document.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/ansi_text.h"
#include "hex_text.h"

namespace platform::pdf {
namespace {

// Catalog, page tree and information have fixed numbers; the rest follow.
constexpr int kCatalog = 1, kPages = 2, kInfo = 3, kFixedObjects = 3;
// ISA-L's level 1: printed pages are large and mostly white, and it
// compresses them at three times libdeflate's fastest level for a few
// percent more size.
constexpr std::uint32_t kFlateLevel = 1;
// Pieces smaller than this are gathered into blocks of about twice its size
// before they reach the sink: a system call each would cost more than them.
constexpr std::size_t kGatheredBlock = 32 * 1024;

// One compressor state per thread, made once: it and its tables are large.
struct Compressor {
  isal_zstream stream{};
  std::vector<std::uint8_t> levelBuffer = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
};

Compressor& ThreadCompressor() {
  thread_local auto compressor = std::make_unique<Compressor>();
  return *compressor;
}

// The most a stream of `size` bytes becomes: incompressible samples go as
// stored blocks of at most 65535 bytes with 5 bytes of header each, behind
// the zlib header and ahead of its trailer.
std::size_t CompressBound(std::size_t size) { return size + (size / 65535 + 1) * 5 + 64; }

// Page-sized buffers are kept for the next page of the thread: fresh memory
// of that size costs more to map than to fill.
std::vector<ByteBuffer>& SpareBuffers() {
  thread_local std::vector<ByteBuffer> spare;
  return spare;
}
constexpr std::size_t kSpareBuffers = 2;

ByteBuffer TakeBuffer() {
  std::vector<ByteBuffer>& spare = SpareBuffers();
  if (spare.empty()) return {};
  ByteBuffer buffer = std::move(spare.back());
  spare.pop_back();
  buffer.Clear();
  return buffer;
}

void GiveBack(ByteBuffer&& buffer) {
  std::vector<ByteBuffer>& spare = SpareBuffers();
  if (spare.size() < kSpareBuffers) spare.push_back(std::move(buffer));
}

}  // namespace

FlateStream::FlateStream() : in_(TakeBuffer()) {}

FlateStream::~FlateStream() { GiveBack(std::move(in_)); }

void FlateStream::Add(const void* data, std::size_t size) { in_.Append(data, size); }

unsigned char* FlateStream::Extend(std::size_t size) { return in_.Grow(size); }

void FlateStream::Shrink(std::size_t size) { in_.Shrink(size); }

std::string FlateStream::Finish() {
  Compressor& compressor = ThreadCompressor();
  isal_zstream& stream = compressor.stream;
  // One call takes at most 4 GiB; a page's samples are far less.
  const std::size_t bound = CompressBound(in_.Size());
  if (bound > UINT32_MAX) throw std::runtime_error("deflate failed: samples too large");
  ByteBuffer out = TakeBuffer();
  out.Reserve(bound);
  isal_deflate_stateless_init(&stream);
  stream.level = kFlateLevel;
  stream.level_buf = compressor.levelBuffer.data();
  stream.level_buf_size = static_cast<std::uint32_t>(compressor.levelBuffer.size());
  stream.gzip_flag = IGZIP_ZLIB;
  stream.end_of_stream = 1;
  stream.flush = NO_FLUSH;
  stream.next_in = in_.Data();
  stream.avail_in = static_cast<std::uint32_t>(in_.Size());
  stream.next_out = out.Data();
  stream.avail_out = static_cast<std::uint32_t>(bound);
  if (isal_deflate_stateless(&stream) != COMP_OK) {
    GiveBack(std::move(out));
    throw std::runtime_error("deflate failed");
  }
  std::string compressed(reinterpret_cast<const char*>(out.Data()), stream.total_out);
  GiveBack(std::move(out));
  in_.Clear();
  return compressed;
}

std::string Number(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

std::string TextString(std::string_view text) {
  bool plain = true;
  for (unsigned char c : text) plain = plain && c >= 0x20 && c < 0x7F;
  if (plain) {
    std::string out = "(";
    for (char c : text) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    return out + ")";
  }
  std::string out = "<FEFF";
  for (unsigned char c : text) {
    const char32_t u = AnsiCodePoint(c);  // all within the basic plane
    AppendHex(out, static_cast<unsigned char>(u >> 8));
    AppendHex(out, static_cast<unsigned char>(u & 0xFF));
  }
  out += '>';
  return out;
}

DocumentWriter::DocumentWriter(Sink sink, std::string_view title)
    : sink_(std::move(sink)), title_(title), objectOffsets_(kFixedObjects, 0) {
  // The comment's high bytes tell readers that the file is binary.
  Write("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
  Flush();  // a sink that takes nothing shows at once
}

void DocumentWriter::Write(std::string_view bytes) {
  if (failed_) return;
  offset_ += bytes.size();
  if (bytes.size() < kGatheredBlock) {
    gathered_.append(bytes);
    if (gathered_.size() >= kGatheredBlock) Flush();
    return;
  }
  Flush();
  if (!failed_ && !sink_(bytes.data(), bytes.size())) failed_ = true;
}

void DocumentWriter::Flush() {
  if (!failed_ && !gathered_.empty() && !sink_(gathered_.data(), gathered_.size())) failed_ = true;
  gathered_.clear();
}

int DocumentWriter::NewObject() {
  objectOffsets_.push_back(0);
  return static_cast<int>(objectOffsets_.size());
}

void DocumentWriter::BeginObject(int number) {
  objectOffsets_[static_cast<std::size_t>(number) - 1] = offset_;
  Write(std::to_string(number) + " 0 obj\n");
}

void DocumentWriter::WriteStreamObject(int number, const std::string& dictionary, const std::string& data) {
  BeginObject(number);
  Write("<< " + dictionary + " /Filter /FlateDecode /Length " + std::to_string(data.size()) + " >>\nstream\n");
  Write(data);
  Write("\nendstream\nendobj\n");
}

void DocumentWriter::BeginPage(double widthPoints, double heightPoints) {
  inPage_ = true;
  pageWidth_ = widthPoints;
  pageHeight_ = heightPoints;
  content_.clear();
  pageImages_.clear();
}

void DocumentWriter::AppendContent(std::string_view operators) { content_ += operators; }

std::string DocumentWriter::AddImage(const Image& image) {
  const int number = NewObject();
  WriteStreamObject(number, "/Type /XObject /Subtype /Image " + image.entries, image.samples);
  std::string name = "Im" + std::to_string(pageImages_.size() + 1);
  pageImages_.emplace_back(name, number);
  return name;
}

void DocumentWriter::EndPage() {
  inPage_ = false;
  const int contents = NewObject();
  FlateStream flate;
  flate.Add(content_.data(), content_.size());
  WriteStreamObject(contents, "", flate.Finish());
  content_.clear();

  std::string resources = "<< ";
  if (!pageImages_.empty()) {
    resources += "/XObject << ";
    for (const auto& [name, object] : pageImages_) resources += "/" + name + " " + std::to_string(object) + " 0 R ";
    resources += ">> ";
  }
  resources += ">>";
  const int page = NewObject();
  BeginObject(page);
  Write("<< /Type /Page /Parent " + std::to_string(kPages) + " 0 R /MediaBox [0 0 " + Number(pageWidth_) + " " +
        Number(pageHeight_) + "] /Resources " + resources + " /Contents " + std::to_string(contents) +
        " 0 R >>\nendobj\n");
  pageObjects_.push_back(page);
  pageImages_.clear();
  Flush();
}

void DocumentWriter::Finish() {
  if (inPage_) EndPage();
  BeginObject(kCatalog);
  Write("<< /Type /Catalog /Pages " + std::to_string(kPages) + " 0 R >>\nendobj\n");
  BeginObject(kPages);
  std::string kids;
  for (int page : pageObjects_) kids += std::to_string(page) + " 0 R ";
  Write("<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pageObjects_.size()) + " >>\nendobj\n");
  BeginObject(kInfo);
  Write("<< /Title " + TextString(title_) + " /Producer (Tovik Sparlo) >>\nendobj\n");

  const std::size_t xref = offset_;
  std::string table = "xref\n0 " + std::to_string(objectOffsets_.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t at : objectOffsets_) {
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    table += entry;
  }
  Write(table);
  Write("trailer\n<< /Size " + std::to_string(objectOffsets_.size() + 1) + " /Root " + std::to_string(kCatalog) +
        " 0 R /Info " + std::to_string(kInfo) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  Flush();
}

}  // namespace platform::pdf
