// A COM local server for the ipc tests, started as "<this> MODE -Embedding":
//   serve          Echo(x) gives x; Add(a, b) gives a + b; Fail raises an
//                  automation exception; the property Pid is its process id
//   die            exits before reading anything
//   die-on-call    answers its creation, exits at the first call
//   garble         answers its creation, answers the first call with bytes that are no frame
//   silent         answers its creation, then never answers
#include <unistd.h>

#include <string>

#include "platform/ipc/com.h"
#include "platform/process.h"

using namespace win;

namespace {

class TestObject : public IDispatch {
 public:
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Invoke(const std::string& member, WORD flags, const std::vector<VARIANT>& arguments, VARIANT* result,
                 EXCEPINFO* exception) override {
    if (member == "Echo" && flags == DISPATCH_METHOD && arguments.size() == 1) {
      *result = arguments[0];
      return S_OK;
    }
    if (member == "Add" && flags == DISPATCH_METHOD) {
      if (arguments.size() != 2) return DISP_E_BADPARAMCOUNT;
      const LONG* a = std::get_if<LONG>(&arguments[0]);
      const LONG* b = std::get_if<LONG>(&arguments[1]);
      if (!a || !b) return DISP_E_TYPEMISMATCH;
      *result = *a + *b;
      return S_OK;
    }
    if (member == "Pid" && flags == DISPATCH_PROPERTYGET) {
      *result = static_cast<LONG>(GetCurrentProcessId());
      return S_OK;
    }
    if (member == "Fail") {
      *exception = EXCEPINFO{"TestServer", "Something went wrong.", DISP_E_EXCEPTION};
      return DISP_E_EXCEPTION;
    }
    return DISP_E_UNKNOWNNAME;
  }
};

// Answers the creation frame by hand, as CoServeLocalServer would.
void AnswerCreation() {
  unsigned char header[4];
  if (read(STDIN_FILENO, header, 4) != 4) _exit(2);
  std::string payload(header[0] | header[1] << 8, '\0');
  if (read(STDIN_FILENO, payload.data(), payload.size()) != static_cast<ssize_t>(payload.size())) _exit(2);
  // 'R', S_OK, empty value, two empty texts.
  static const unsigned char reply[] = {14, 0, 0, 0, 'R', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (write(STDOUT_FILENO, reply, sizeof reply) != sizeof reply) _exit(2);
}

void WaitForOneFrameHeader() {
  unsigned char header[4];
  if (read(STDIN_FILENO, header, 4) != 4) _exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc < 3 || std::string(argv[argc - 1]) != "-Embedding") return 3;
  if (mode == "serve") {
    TestObject object;
    return CoServeLocalServer(&object);
  }
  if (mode == "die") return 4;
  AnswerCreation();
  if (mode == "die-on-call") {
    WaitForOneFrameHeader();
    return 5;
  }
  if (mode == "garble") {
    WaitForOneFrameHeader();
    static const char garbage[] = "\xff\xff\xff\x7fHTTP/1.1 200 OK\r\n";
    return write(STDOUT_FILENO, garbage, sizeof garbage) > 0 ? 0 : 6;
  }
  if (mode == "silent") {
    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
  }
  return 3;
}
