// A stand-in for Ghostscript (and for other programs the processor starts)
// that misbehaves on request. FAKE_GS_MODE chooses what it does:
//   record        only records its arguments
//   echo          copies its input (the file after -f, or standard input) to standard output
//   pages         writes FAKE_GS_PAGES pages (default 3) of FAKE_GS_PAGE_BYTES bytes (default 8192)
//   stderr-flood  writes 4 MiB to standard error, then the pages
//   stdout-flood  writes 4 MiB of text to standard output
//   exit-early    writes half a page and exits with 1
//   garbage       writes bytes that are no BMP for as long as anyone reads them
//   page-then-garbage  one page, then as garbage
// With FAKE_GS_ARGS set, its arguments (argv[0] first) go into that file,
// each ended by a NUL.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A 1 × 1 24-bit BMP padded to `size` bytes with the page's number, so that
// a test can tell the pages apart.
std::vector<unsigned char> Page(uint32_t size, int number) {
  if (size < 58) size = 58;
  std::vector<unsigned char> b(size, static_cast<unsigned char>('0' + number % 10));
  std::memset(b.data(), 0, 58);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, size);
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, 1);   // width
  Put32(b, 22, 1);   // height
  b[26] = 1;         // planes
  b[28] = 24;        // bits per pixel
  return b;
}

bool WriteAll(FILE* out, const void* data, size_t size) {
  return std::fwrite(data, 1, size, out) == size && std::fflush(out) == 0;
}

void WritePages() {
  int pages = std::atoi(Env("FAKE_GS_PAGES", "3").c_str());
  auto size = static_cast<uint32_t>(std::strtoul(Env("FAKE_GS_PAGE_BYTES", "8192").c_str(), nullptr, 10));
  for (int i = 1; i <= pages; ++i) {
    auto page = Page(size, i);
    if (!WriteAll(stdout, page.data(), page.size())) return;
  }
}

void WriteGarbage() {
  std::vector<unsigned char> block(4096, 'x');
  while (WriteAll(stdout, block.data(), block.size())) {
  }
}

void Flood(FILE* out) {
  std::string line(1023, 'm');
  line += '\n';
  for (int i = 0; i < 4096; ++i)
    if (!WriteAll(out, line.data(), line.size())) return;
}

void Echo(const std::string& input) {
  FILE* in = input == "-_" || input == "-" ? stdin : std::fopen(input.c_str(), "rb");
  if (in == nullptr) std::exit(2);
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0)
    if (!WriteAll(stdout, block, got)) return;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-f") == 0) input = argv[i + 1];
  if (const char* argsFile = std::getenv("FAKE_GS_ARGS")) {
    std::ofstream out(argsFile, std::ios::binary);
    for (int i = 0; i < argc; ++i) out << argv[i] << '\0';
  }
  const std::string mode = Env("FAKE_GS_MODE", "record");
  if (mode == "echo") {
    Echo(input);
  } else if (mode == "pages") {
    WritePages();
  } else if (mode == "stderr-flood") {
    Flood(stderr);
    WritePages();
  } else if (mode == "stdout-flood") {
    Flood(stdout);
  } else if (mode == "exit-early") {
    auto page = Page(8192, 1);
    WriteAll(stdout, page.data(), page.size() / 2);
    return 1;
  } else if (mode == "garbage") {
    WriteGarbage();
  } else if (mode == "page-then-garbage") {
    auto page = Page(8192, 1);
    WriteAll(stdout, page.data(), page.size());
    WriteGarbage();
  }
  return 0;
}
