// COM local servers: the client's object (one server child each), CLSID
// texts and the registry look-ups, and the server's frame loop.
#include "platform/ipc/com.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <strings.h>
#include <thread>

#include "ipc_frames.h"
#include "platform/file.h"
#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace win {
namespace {

// One timeout for every object. Transfer reads it on each call, so a change through
// CoSetReplyTimeout also applies to objects that already exist. It is atomic so that setting it
// and reading it from different threads do not race.
std::atomic<DWORD> replyTimeout{120000};

// The default value of an HKCR key; empty when missing.
std::string ClassesRootDefault(const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return {};
  std::string value;
  DWORD type = 0, size = 0;
  // The first query passes no buffer and only learns the type and size. A value is read only when
  // it is a string type and its size is above zero; anything else leaves the result empty.
  if (RegQueryValueExA(handle, "", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    value.resize(size);
    if (RegQueryValueExA(handle, "", nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size) != ERROR_SUCCESS)
      value.clear();
    // Cuts the text at its first null, so a stored terminator counted in `size` does not stay in
    // the string. For example, "abc" with a size of 4 becomes "abc".
    value.resize(std::strlen(value.c_str()));
  }
  RegCloseKey(handle);
  return value;
}

// Whole frames over pipe handles.
bool WriteFrame(HANDLE pipe, const std::string& payload) {
  // Header and payload go out as one buffer, written in a loop because WriteFile may take fewer
  // bytes than asked. A write of zero bytes fails the frame, so the loop cannot spin. The payload
  // must already be within ipc::kMaxFrame, since the reader rejects larger lengths.
  const std::string bytes = ipc::FrameHeader(static_cast<std::uint32_t>(payload.size())) + payload;
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(pipe, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

bool ReadAll(HANDLE pipe, void* target, size_t size) {
  auto* out = static_cast<char*>(target);
  size_t done = 0;
  while (done < size) {
    DWORD read = 0;
    // A read of zero bytes means the writer closed its end. It is reported as false, the same as a
    // read error.
    if (!ReadFile(pipe, out + done, static_cast<DWORD>(size - done), &read, nullptr) || read == 0) return false;
    done += read;
  }
  return true;
}

// One frame's payload: S_OK, RPC_E_DISCONNECTED at the end of the stream,
// RPC_E_INVALID_DATA for a length outside the bounds.
HRESULT ReadFrame(HANDLE pipe, std::string& payload) {
  unsigned char header[4];
  // A stream that ends anywhere in the header, even after some of its four bytes, counts as
  // disconnected rather than invalid.
  if (!ReadAll(pipe, header, sizeof header)) return RPC_E_DISCONNECTED;
  const auto length = ipc::DecodeFrameLength(header);
  // DecodeFrameLength rejects 0 and anything above kMaxFrame before the buffer is sized. A corrupt
  // length therefore cannot make the payload grow without bound.
  if (!length) return RPC_E_INVALID_DATA;
  payload.resize(*length);
  return ReadAll(pipe, payload.data(), payload.size()) ? S_OK : RPC_E_DISCONNECTED;
}

// Reads the server's frames on a thread of its own, so that a caller can wait
// for the next one with a timeout. It stops at the first broken frame.
class FrameReader {
 public:
  // The thread runs until ReadFrame fails. That happens once the server's output ends or it sends
  // a bad frame; nothing else stops the thread.
  explicit FrameReader(HANDLE pipe) : thread_([this, pipe] { Run(pipe); }) {}
  ~FrameReader() { thread_.join(); }  // the pipe's writer must be gone by now

  // The next frame: S_OK, the reader's error, or RPC_E_TIMEOUT.
  HRESULT Next(std::string& payload, DWORD milliseconds) {
    std::unique_lock lock(mutex_);
    // Wakes for a queued frame or an ended stream. Frames already queued are handed out before the
    // error, so a reply written just before the server exits still arrives. RPC_E_TIMEOUT is
    // returned only when neither happens in time.
    if (!ready_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [this] { return !frames_.empty() || ended_ != S_OK; }))
      return RPC_E_TIMEOUT;
    if (frames_.empty()) return ended_;
    payload = std::move(frames_.front());
    frames_.pop_front();
    return S_OK;
  }

 private:
  // The blocking read happens outside the lock, so Next can keep waiting with its timeout while a
  // frame is being read.
  void Run(HANDLE pipe) {
    for (;;) {
      std::string payload;
      const HRESULT hr = ReadFrame(pipe, payload);
      std::lock_guard lock(mutex_);
      if (hr != S_OK) {
        // ended_ is set once and the thread then stops. Every later Next returns this error once
        // the queue is empty.
        ended_ = hr;
        ready_.notify_all();
        return;
      }
      frames_.push_back(std::move(payload));
      ready_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> frames_;
  HRESULT ended_ = S_OK;
  std::thread thread_;  // last: starts once the rest is made
};

// The client's end of one server child. It owns the process handle, both pipe ends and the reader.
// It starts with one reference and deletes itself when Release reaches zero. Its destructor is
// private, so Release is the only way to end it.
class LocalServerObject final : public IDispatch {
 public:
  LocalServerObject(HANDLE process, HANDLE toServer, HANDLE fromServer)
      : process_(process), toServer_(toServer), fromServer_(fromServer),
        reader_(std::make_unique<FrameReader>(fromServer)) {}

  // Sends the creation frame and waits for the server's answer.
  HRESULT Connect(const CLSID& clsid) {
    ipc::ReplyMessage reply;
    // Goes through Exchange like any call, so a failed transfer during creation also marks the
    // object broken. A transport error wins; otherwise the server's own result is returned.
    HRESULT hr = Exchange(ipc::Encode(ipc::CreateMessage{StringFromCLSID(clsid)}), reply);
    return FAILED(hr) ? hr : reply.result;
  }

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT Invoke(const std::string& member, WORD flags, const std::vector<VARIANT>& arguments, VARIANT* result,
                 EXCEPINFO* exception) override {
    // These bounds are the same ones DecodeInvoke enforces in the server. A request over them
    // fails here, before anything is sent, and the object stays usable.
    if (member.size() > ipc::kMaxMemberName || arguments.size() > ipc::kMaxArguments) return E_INVALIDARG;
    ipc::ReplyMessage reply;
    if (HRESULT hr = Exchange(ipc::Encode(ipc::InvokeMessage{flags, member, arguments}), reply); FAILED(hr))
      return hr;
    // The value is stored whatever the server's result is, so on failure `result` holds whatever
    // value the reply carried.
    if (result != nullptr) *result = std::move(reply.value);
    if (reply.result == DISP_E_EXCEPTION && exception != nullptr)
      *exception = EXCEPINFO{reply.source, reply.description, DISP_E_EXCEPTION};
    // A failed HRESULT from the server is only returned. Just transport failures, which Exchange
    // keeps in broken_, stop later calls.
    return reply.result;
  }

 private:
  // The order matters. Closing the input lets CoServeLocalServer read the end of its stream and
  // return. The server then gets 5 s before it is terminated, and the second wait makes sure it
  // has ended. Only then is the reader joined, because its thread stops only when the server's
  // output closes.
  ~LocalServerObject() override {
    // Closing its input tells the server that its client has gone.
    CloseHandle(toServer_);
    if (WaitForSingleObject(process_, 5000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
    reader_.reset();  // the server's output has ended with it
    CloseHandle(fromServer_);
    CloseHandle(process_);
  }

  HRESULT Exchange(const std::string& request, ipc::ReplyMessage& reply) {
    // Once broken, every call returns the stored error without touching the pipes.
    if (broken_ != S_OK) return broken_;
    if (request.size() > ipc::kMaxFrame) return E_INVALIDARG;  // cannot be sent; the object stays usable
    // broken_ takes Transfer's result. S_OK keeps the object usable; any transport error
    // (disconnected, timed out, invalid data) sticks.
    broken_ = Transfer(request, reply);
    return broken_;
  }

  HRESULT Transfer(const std::string& request, ipc::ReplyMessage& reply) {
    if (!WriteFrame(toServer_, request)) return RPC_E_DISCONNECTED;
    std::string payload;
    // After a timeout the server's reply may still come later. Because the object is broken from
    // then on, that late reply can never be taken as the answer to a following call.
    if (HRESULT hr = reader_->Next(payload, replyTimeout.load()); hr != S_OK) return hr;
    auto decoded = ipc::DecodeReply(payload);
    // A frame that arrived whole but is not a well-formed reply counts as invalid data.
    if (!decoded) return RPC_E_INVALID_DATA;
    reply = std::move(*decoded);
    return S_OK;
  }

  std::atomic<ULONG> references_{1};
  HANDLE process_, toServer_, fromServer_;
  std::unique_ptr<FrameReader> reader_;
  HRESULT broken_ = S_OK;
};

HRESULT StartServer(const CLSID& clsid, void** object) {
  const std::string server = ClassesRootDefault("CLSID\\" + StringFromCLSID(clsid) + "\\LocalServer32");
  if (server.empty()) return REGDB_E_CLASSNOTREG;
  HANDLE childInput = nullptr, toServer = nullptr, fromServer = nullptr, childOutput = nullptr;
  // Two pipes: the server reads childInput while the client writes toServer, and the client reads
  // fromServer while the server writes childOutput.
  if (!CreatePipe(&childInput, &toServer, nullptr, 0)) return E_OUTOFMEMORY;
  if (!CreatePipe(&fromServer, &childOutput, nullptr, 0)) {
    CloseHandle(childInput);
    CloseHandle(toServer);
    return E_OUTOFMEMORY;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  // The child's standard error is the caller's own. Its messages then stay out of the two frame
  // streams.
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // The value is a command line; one that names a file whole is that file,
  // blanks and all ("Program Files"), as Windows finds it unquoted.
  const DWORD attributes = GetFileAttributesA(server.c_str());
  // Only a value that names an existing file is quoted whole. A value such as "srv.exe /x" names
  // no file and is passed on as written, with " -Embedding" appended.
  const bool wholeFile = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  std::string commandLine = (wholeFile ? QuotedCommandLineArgument(server) : server) + " -Embedding";
  PROCESS_INFORMATION info{};
  const BOOL started =
      CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
  // The parent drops its copies of the child's ends right away. Otherwise closing toServer would
  // not end the server's input, and the reader would never see the server's output end.
  CloseHandle(childInput);
  CloseHandle(childOutput);
  if (!started) {
    CloseHandle(toServer);
    CloseHandle(fromServer);
    return CO_E_SERVER_EXEC_FAILURE;
  }
  CloseHandle(info.hThread);
  auto* client = new LocalServerObject(info.hProcess, toServer, fromServer);
  if (HRESULT hr = client->Connect(clsid); FAILED(hr)) {
    // Release deletes the object, whose destructor closes the pipes and waits for or ends the
    // child.
    client->Release();
    // Transport failures during creation are reported as CO_E_SERVER_EXEC_FAILURE. An error the
    // server itself answered with is passed on unchanged.
    return hr == RPC_E_DISCONNECTED || hr == RPC_E_INVALID_DATA || hr == RPC_E_TIMEOUT ? CO_E_SERVER_EXEC_FAILURE
                                                                                        : hr;
  }
  *object = static_cast<IDispatch*>(client);
  return S_OK;
}

// Accepts both cases; returns -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// 38 characters plus the null fit in 40. Data4's eight bytes print as a group of 2 and a group of
// 6.
std::string StringFromCLSID(const CLSID& clsid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", clsid.Data1, clsid.Data2,
                clsid.Data3, clsid.Data4[0], clsid.Data4[1], clsid.Data4[2], clsid.Data4[3], clsid.Data4[4],
                clsid.Data4[5], clsid.Data4[6], clsid.Data4[7]);
  return text;
}

HRESULT CLSIDFromString(const std::string& text, CLSID* clsid) {
  static constexpr char kPattern[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (clsid == nullptr) return E_INVALIDARG;
  // The length must be exactly 38. The pattern is then checked character by character: braces and
  // hyphens must match, and each X position must be a hex digit in either case, giving 32 digits.
  if (text.size() != sizeof kPattern - 1) return CO_E_CLASSSTRING;
  std::vector<int> digits;
  for (size_t i = 0; i < text.size(); ++i) {
    if (kPattern[i] != 'X') {
      if (text[i] != kPattern[i]) return CO_E_CLASSSTRING;
      continue;
    }
    const int d = HexDigit(text[i]);
    if (d < 0) return CO_E_CLASSSTRING;
    digits.push_back(d);
  }
  // Reads `count` digits starting at `from`, most significant first. For example, digits 1,2,A,B
  // read as 0x12AB.
  auto number = [&](size_t from, size_t count) {
    std::uint32_t v = 0;
    for (size_t i = from; i < from + count; ++i) v = v << 4 | std::uint32_t(digits[i]);
    return v;
  };
  CLSID result{};
  result.Data1 = number(0, 8);
  result.Data2 = static_cast<WORD>(number(8, 4));
  result.Data3 = static_cast<WORD>(number(12, 4));
  // Data4 takes digits 16 to 31 in pairs, so "C0" becomes 0xC0.
  for (size_t i = 0; i < 8; ++i) result.Data4[i] = static_cast<BYTE>(number(16 + 2 * i, 2));
  *clsid = result;
  return S_OK;
}

HRESULT CLSIDFromProgID(LPCSTR progId, CLSID* clsid) {
  if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
  // An empty ProgID, or one containing a backslash, is rejected before the lookup, so the ProgID
  // cannot name a deeper key path.
  if (*progId == '\0' || std::strchr(progId, '\\') != nullptr) return CO_E_CLASSSTRING;
  const std::string text = ClassesRootDefault(std::string(progId) + "\\CLSID");
  if (text.empty() || CLSIDFromString(text, clsid) != S_OK) return CO_E_CLASSSTRING;
  return S_OK;
}

HRESULT CoCreateInstance(const CLSID& clsid, void* outer, DWORD context, const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // Aggregation and any context without the local-server bit fail as if the class were not
  // registered.
  if (outer != nullptr || !(context & CLSCTX_LOCAL_SERVER)) return REGDB_E_CLASSNOTREG;
  if (std::memcmp(&iid, &IID_IDispatch, sizeof iid) != 0) return E_NOINTERFACE;
  // Any exception raised while starting the server, such as a failed thread start or allocation,
  // becomes E_OUTOFMEMORY instead of leaving the call.
  try {
    return StartServer(clsid, object);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CoGetObject(LPCSTR name, BIND_OPTS3* options, const IID& iid, void** object) {
  static constexpr char kElevation[] = "Elevation:Administrator!new:";
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // The prefix is compared without regard to case. What follows must be exactly one braced CLSID,
  // for example "elevation:administrator!new:{…}".
  if (name == nullptr || strncasecmp(name, kElevation, sizeof kElevation - 1) != 0) return MK_E_SYNTAX;
  CLSID clsid{};
  if (CLSIDFromString(name + sizeof kElevation - 1, &clsid) != S_OK) return MK_E_SYNTAX;
  // Of the options, only dwClassContext is used; when it is zero the local server is assumed.
  const DWORD context = options != nullptr && options->dwClassContext != 0 ? options->dwClassContext
                                                                           : CLSCTX_LOCAL_SERVER;
  return CoCreateInstance(clsid, nullptr, context, iid, object);
}

// The first frame must be a creation message, and every later one a call. A clean end of input
// returns 0; any other read error or undecodable frame returns 1. The CLSID in the creation frame
// is not compared with anything.
int CoServeLocalServer(IDispatch* object, const CallRunner& runCall) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
  bool created = false;
  for (;;) {
    std::string payload;
    const HRESULT hr = ReadFrame(in, payload);
    if (hr == RPC_E_DISCONNECTED) return 0;
    if (hr != S_OK) return 1;
    ipc::ReplyMessage reply;
    if (!created) {
      if (!ipc::DecodeCreate(payload)) return 1;
      created = true;
    } else {
      auto call = ipc::DecodeInvoke(payload);
      if (!call) return 1;
      // A call that raised where it ran has no answer of its own.
      EXCEPINFO exception{"", "The call failed in the server.", DISP_E_EXCEPTION};
      // Defaults that stand unless invoke runs and the object answers. With a null object every
      // call answers E_NOINTERFACE.
      reply.result = object != nullptr ? DISP_E_EXCEPTION : E_NOINTERFACE;
      auto invoke = [&] {
        if (object != nullptr)
          reply.result = object->Invoke(call->member, call->flags, call->arguments, &reply.value, &exception);
      };
      if (runCall)
        runCall(invoke);
      else
        invoke();
      // Source and description are copied only for DISP_E_EXCEPTION; other results go back with
      // empty texts.
      if (reply.result == DISP_E_EXCEPTION) {
        reply.source = exception.bstrSource;
        reply.description = exception.bstrDescription;
      }
    }
    std::string encoded = ipc::Encode(reply);
    // A reply over the frame bound, for example a very long returned text, is replaced by a small
    // exception reply. The client then gets an answer instead of a frame it would reject.
    if (encoded.size() > ipc::kMaxFrame) {
      reply = ipc::ReplyMessage{DISP_E_EXCEPTION, {}, "", "The reply is too large."};
      encoded = ipc::Encode(reply);
    }
    if (!WriteFrame(out, encoded)) return 1;
  }
}

BOOL CoClientHasGone() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD available = 0;
  // PeekNamedPipe fails with ERROR_BROKEN_PIPE once the client has closed its end. A live pipe, or
  // any other error, gives FALSE.
  const BOOL gone = !PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr) && GetLastError() == ERROR_BROKEN_PIPE;
  CloseHandle(in);
  return gone;
}

// Applies to the next wait of every object, including ones already created.
void CoSetReplyTimeout(DWORD milliseconds) { replyTimeout = milliseconds; }

}  // namespace win
