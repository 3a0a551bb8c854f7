// Prints one page on a printer through a printer DC, for the spooler tests:
//   spooler_test_print PRINTER DOCUMENT SHADE READY_FIFO GO_FIFO
// draws a 100 x 100 square of grey SHADE at the printable area's corner,
// writes a byte into READY_FIFO once the page is drawn and ends the document
// when it reads one from GO_FIFO, so that two of them end their documents at
// once.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi.h"

using namespace win;

namespace {

bool Tell(const char* fifo) {
  int fd = ::open(fifo, O_WRONLY | O_CLOEXEC);
  bool told = fd >= 0 && ::write(fd, "x", 1) == 1;
  if (fd >= 0) ::close(fd);
  return told;
}

bool Await(const char* fifo) {
  int fd = ::open(fifo, O_RDONLY | O_CLOEXEC);
  char c;
  bool heard = fd >= 0 && ::read(fd, &c, 1) == 1;
  if (fd >= 0) ::close(fd);
  return heard;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  HDC dc = CreateDCA("WINSPOOL", argv[1], nullptr, nullptr);
  if (dc == nullptr) return 3;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info{};
  info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 100, 100, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  for (int i = 0; i < 256; ++i) info.colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  std::vector<BYTE> bits(100 * 100, static_cast<BYTE>(std::atoi(argv[3])));
  DOCINFOA doc{sizeof(DOCINFOA), argv[2], nullptr, nullptr, 0};
  if (StartDocA(dc, &doc) <= 0 || StartPage(dc) <= 0) return 4;
  StretchDIBits(dc, 0, 0, 100, 100, 0, 0, 100, 100, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                DIB_RGB_COLORS, SRCCOPY);
  if (EndPage(dc) <= 0) return 5;
  if (!Tell(argv[4]) || !Await(argv[5])) return 6;
  const int ended = EndDoc(dc);
  DeleteDC(dc);
  return ended > 0 ? 0 : 7;
}
