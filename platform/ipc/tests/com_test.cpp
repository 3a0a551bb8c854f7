/*
 * Tests the COM local-server layer end to end: a fixture writes a ProgID and a LocalServer32
 * command into the test's registry, and that command runs the ipc_test_server helper in a chosen
 * mode. Objects are made through CLSIDFromProgID and CoCreateInstance and called by member name
 * through IDispatch::Invoke. Register must come before Create, since Create reads both keys. The
 * helper's modes make the server answer properly, exit, garble or stay silent, so each failure
 * path of creation and invocation can be checked.
 */
#include "platform/ipc/com.h"

#include <string>

#include "platform/errors.h"
#include "platform/process.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

using namespace win;
using testing_support::BinPath;
using testing_support::SetRegistryString;

namespace {

// Written in upper case: the first test parses a lower-case form and expects StringFromCLSID to
// give back exactly this text.
constexpr char kClsid[] = "{6A1B0C2D-3E4F-4051-8293-A4B5C6D7E8F9}";

class IpcTest : public testing_support::MachineRootTest {
 protected:
  // Registers "Test.Query" with a server that runs the test server in `mode`.
  void Register(const std::string& mode) {
    // The ProgID's default value names the class; the class's LocalServer32 default value is a
    // command line, the quoted server path and then the mode. The helper also needs a trailing
    // -Embedding, which this command does not contain.
    SetRegistryString(HKEY_CLASSES_ROOT, "Test.Query\\CLSID", "", kClsid);
    SetRegistryString(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kClsid + "\\LocalServer32", "",
                      "\"" + BinPath("ipc_test_server") + "\" " + mode);
  }
  // A ProgID lookup failure comes back unchanged, which is how the test of unregistered classes
  // gets CO_E_CLASSSTRING.
  HRESULT Create(IDispatch** object) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID("Test.Query", &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(object));
  }
  // Always invokes as a method. When no result is wanted, a local VARIANT takes it, so Invoke
  // always has somewhere to write.
  static HRESULT Call(IDispatch* object, const std::string& member, std::vector<VARIANT> arguments,
                      VARIANT* result = nullptr, EXCEPINFO* exception = nullptr) {
    VARIANT ignored;
    return object->Invoke(member, DISPATCH_METHOD, arguments, result ? result : &ignored, exception);
  }
};

TEST_F(IpcTest, ClassIdentifiersReadAndWriteTheirBracedText) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromString("{6a1b0c2d-3e4f-4051-8293-a4b5c6d7e8f9}", &clsid), S_OK);
  EXPECT_EQ(StringFromCLSID(clsid), kClsid);
  EXPECT_EQ(StringFromCLSID(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
  // Refused, in order: empty, unbraced, a non-hex digit, a sign in place of a hyphen, and trailing
  // text.
  for (const char* bad : {"", "6A1B0C2D-3E4F-4051-8293-A4B5C6D7E8F9", "{6A1B0C2D-3E4F-4051-8293-A4B5C6D7E8FG}",
                          "{6A1B0C2D-3E4F-4051-8293+A4B5C6D7E8F9}", "{6A1B0C2D-3E4F-4051-8293-A4B5C6D7E8F9}x"})
    EXPECT_EQ(CLSIDFromString(bad, &clsid), CO_E_CLASSSTRING) << bad;
}

TEST_F(IpcTest, EachObjectHasItsOwnServerAndCallsMembersByName) {
  Register("serve");
  IDispatch* first = nullptr;
  IDispatch* second = nullptr;
  ASSERT_EQ(Create(&first), S_OK);
  ASSERT_EQ(Create(&second), S_OK);

  VARIANT result;
  // The length 16 is given explicitly so that the embedded zero byte stays part of the text; the
  // round trip shows texts travel by length and with their quotes.
  ASSERT_EQ(Call(first, "Echo", {std::string("a \"quoted\"\0text", 16)}, &result), S_OK);
  EXPECT_EQ(result, VARIANT(std::string("a \"quoted\"\0text", 16)));
  ASSERT_EQ(Call(first, "Echo", {true}, &result), S_OK);
  EXPECT_EQ(result, VARIANT(true));
  ASSERT_EQ(Call(first, "Add", {LONG(40), LONG(2)}, &result), S_OK);
  EXPECT_EQ(result, VARIANT(LONG(42)));

  VARIANT pid1, pid2;
  // Pid is a property get, which Call cannot send, so Invoke is used directly.
  ASSERT_EQ(first->Invoke("Pid", DISPATCH_PROPERTYGET, {}, &pid1, nullptr), S_OK);
  ASSERT_EQ(second->Invoke("Pid", DISPATCH_PROPERTYGET, {}, &pid2, nullptr), S_OK);
  EXPECT_NE(pid1, pid2);
  EXPECT_NE(std::get<LONG>(pid1), LONG(GetCurrentProcessId()));

  // The server's errors come back as its results; the object stays usable.
  EXPECT_EQ(Call(first, "Nope", {}), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(Call(first, "Add", {LONG(1)}), DISP_E_BADPARAMCOUNT);
  EXCEPINFO exception;
  EXPECT_EQ(Call(first, "Fail", {}, nullptr, &exception), DISP_E_EXCEPTION);
  EXPECT_EQ(exception.bstrDescription, "Something went wrong.");
  EXPECT_EQ(exception.bstrSource, "TestServer");
  EXPECT_EQ(Call(first, "Add", {LONG(1), LONG(1)}, &result), S_OK);

  // Calls the wire cannot carry are refused before they are sent.
  EXPECT_EQ(Call(first, std::string(300, 'x'), {}), E_INVALIDARG);
  EXPECT_EQ(Call(first, "Echo", {std::string(2 << 20, 'x')}), E_INVALIDARG);
  EXPECT_EQ(Call(first, "Add", {LONG(2), LONG(3)}, &result), S_OK);

  // A count of 0 means this was the last reference.
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(second->Release(), 0u);
}

// Each missing piece fails at its own step: no ProgID, then no LocalServer32, then a command that
// cannot run, then a server that exits before reading. The object is left null after a failure.
TEST_F(IpcTest, UnregisteredClassesAndBrokenServersAreErrors) {
  IDispatch* object = nullptr;
  EXPECT_EQ(Create(&object), CO_E_CLASSSTRING);  // no ProgID
  SetRegistryString(HKEY_CLASSES_ROOT, "Test.Query\\CLSID", "", kClsid);
  EXPECT_EQ(Create(&object), REGDB_E_CLASSNOTREG);  // no LocalServer32
  SetRegistryString(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kClsid + "\\LocalServer32", "",
                    root / "no-server");
  EXPECT_EQ(Create(&object), CO_E_SERVER_EXEC_FAILURE);
  Register("die");
  EXPECT_EQ(Create(&object), CO_E_SERVER_EXEC_FAILURE);
  EXPECT_EQ(object, nullptr);

  struct Case {
    const char* mode;
    HRESULT first;
  } cases[] = {{"die-on-call", RPC_E_DISCONNECTED}, {"garble", RPC_E_INVALID_DATA}, {"silent", RPC_E_TIMEOUT}};
  for (const auto& c : cases) {
    Register(c.mode);
    ASSERT_EQ(Create(&object), S_OK) << c.mode;
    // Silence is an error long before 120 s here; the others keep the full
    // patience, as a dying server may take its time to close its end.
    if (std::string(c.mode) == "silent") CoSetReplyTimeout(300);
    EXPECT_EQ(Call(object, "Add", {LONG(1), LONG(2)}), c.first) << c.mode;
    EXPECT_EQ(Call(object, "Add", {LONG(1), LONG(2)}), c.first) << c.mode;  // broken for good
    // Puts back the 120-second reply timeout after the silent case.
    CoSetReplyTimeout(120000);
    object->Release();
  }
  EXPECT_EQ(ErrorText(static_cast<DWORD>(CO_E_CLASSSTRING)), "Invalid class string\r\n");
}

// An Elevation moniker with new: and a braced CLSID starts the same registered server. A ProgID in
// its place, or another moniker name, is a syntax error.
TEST_F(IpcTest, TheElevationMonikerStartsTheSameServer) {
  Register("serve");
  BIND_OPTS3 options{};
  // cbStruct must hold the structure's size.
  options.cbStruct = sizeof options;
  options.dwClassContext = CLSCTX_LOCAL_SERVER;
  IDispatch* object = nullptr;
  ASSERT_EQ(CoGetObject((std::string("Elevation:Administrator!new:") + kClsid).c_str(), &options, IID_IDispatch,
                        reinterpret_cast<void**>(&object)),
            S_OK);
  VARIANT result;
  EXPECT_EQ(Call(object, "Add", {LONG(2), LONG(2)}, &result), S_OK);
  EXPECT_EQ(result, VARIANT(LONG(4)));
  object->Release();
  EXPECT_EQ(CoGetObject("Elevation:Administrator!new:Test.Query", &options, IID_IDispatch,
                        reinterpret_cast<void**>(&object)),
            MK_E_SYNTAX);
  EXPECT_EQ(CoGetObject((std::string("Session:3!new:") + kClsid).c_str(), &options, IID_IDispatch,
                        reinterpret_cast<void**>(&object)),
            MK_E_SYNTAX);
}

}  // namespace
