// COM local servers (the ole32/oleaut32 stand-in). A ProgID leads to its
// CLSID (HKCR\<ProgID>\CLSID) and that to the server's command line
// (HKCR\CLSID\{...}\LocalServer32). Each created object starts its own
// "<server> -Embedding" child and calls its members by name, in bounded,
// length-prefixed frames over the child's standard input and output. A server
// that exits, sends what is not a frame or stays silent past the reply
// timeout (120 s) breaks the object: that call and every later one fail.
#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/errors.h"
#include "platform/guid.h"
#include "platform/system.h"
#include "platform/types.h"

namespace win {

using CLSID = GUID;
using IID = GUID;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr DWORD CLSCTX_LOCAL_SERVER = 4;

inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// An automation value: VT_EMPTY, VT_BOOL, VT_I4 or VT_BSTR.
using VARIANT = std::variant<std::monostate, bool, LONG, std::string>;

struct EXCEPINFO {
  std::string bstrSource;
  std::string bstrDescription;
  HRESULT scode = 0;
};

constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;

// Late-bound automation: members are called by name.
class IDispatch {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // DISPATCH_METHOD or DISPATCH_PROPERTYGET; DISP_E_EXCEPTION fills exception.
  virtual HRESULT Invoke(const std::string& member, WORD flags, const std::vector<VARIANT>& arguments,
                         VARIANT* result, EXCEPINFO* exception) = 0;

 protected:
  virtual ~IDispatch() = default;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case) and back.
std::string StringFromCLSID(const CLSID& clsid);
HRESULT CLSIDFromString(const std::string& text, CLSID* clsid);
// HKCR\<ProgID>\CLSID; CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(LPCSTR progId, CLSID* clsid);
// Only CLSCTX_LOCAL_SERVER and IID_IDispatch; REGDB_E_CLASSNOTREG without a
// LocalServer32, CO_E_SERVER_EXEC_FAILURE when the server does not start or
// does not answer its creation.
HRESULT CoCreateInstance(const CLSID& clsid, void* outer, DWORD context, const IID& iid, void** object);

struct BIND_OPTS3 {
  DWORD cbStruct;
  DWORD grfFlags;
  DWORD grfMode;
  DWORD dwTickCountDeadline;
  DWORD dwTrackFlags;
  DWORD dwClassContext;
  DWORD locale;
  void* pServerInfo;
  HWND hwnd;
};
// "Elevation:Administrator!new:{CLSID}": the same server, started as the
// caller (there is no elevation here). Other names: MK_E_SYNTAX.
HRESULT CoGetObject(LPCSTR name, BIND_OPTS3* options, const IID& iid, void** object);

// Runs one call where the server serves its calls (its message loop's
// thread) and returns once it has run.
using CallRunner = std::function<void(const std::function<void()>& call)>;

// The server's side: answers the client's frames on standard input and
// output with `object` until the client goes; 0 then, 1 on a broken client.
// With runCall each member call runs through it, one at a time.
int CoServeLocalServer(IDispatch* object, const CallRunner& runCall = {});

// In a local server: whether its client has gone (closed its end) while
// a call runs, so that a long call can give up.
BOOL CoClientHasGone();

// How long a call waits for the server's reply (120 000 ms unless changed);
// tests shorten it.
void CoSetReplyTimeout(DWORD milliseconds);

}  // namespace win
