/*
 * Wraps a registry cursor: m_root is the fixed starting key, and m_current is the key that every
 * read, write, create, delete and enumerate acts on. Open and CreateKey descend from m_current and
 * make the new handle current, closing the one they replace unless it is the root, so chained
 * calls walk down a path one level at a time. Failures to open, create, set, delete or count
 * subkeys throw CRuntimeError. Queries instead fall back to a default, an empty string or false.
 */
#include "support/registry_key.h"

#include <cstring>

#include "platform/errors.h"
#include "support/runtime_error.h"

using namespace win;

CRegistryKey::CRegistryKey() : CRegistryKey(HKEY_LOCAL_MACHINE) {}

CRegistryKey::CRegistryKey(HKEY root) : m_root(root), m_current(root) {}

CRegistryKey::~CRegistryKey() { CloseKey(m_current); }

LONG CRegistryKey::CloseKey(HKEY key) {
  // The root is never closed here. Closing the current key steps the cursor back to the root.
  if (key == nullptr || key == m_root) return 0;
  LONG result = RegCloseKey(key);
  if (key == m_current) m_current = m_root;
  return result;
}

void CRegistryKey::Open(const char* subKey, REGSAM access) {
  // A null or empty subkey leaves the cursor where it is.
  if (subKey == nullptr || *subKey == '\0') return;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(m_current, subKey, 0, access, &opened) != ERROR_SUCCESS)
    throw CRuntimeError("RegOpenKeyEx() failed");
  MakeCurrent(opened);
}

void CRegistryKey::MakeCurrent(HKEY key) {
  HKEY previous = m_current;
  m_current = key;
  // The old handle is closed only after the new one is current, and the root is left open so
  // CloseKey can return to it.
  if (previous != m_root && previous != nullptr) RegCloseKey(previous);
}

void CRegistryKey::SetDWORD(const char* valueName, DWORD value) {
  if (RegSetValueExA(m_current, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) !=
      ERROR_SUCCESS)
    throw CRuntimeError("RegSetValueEx() failed");
}

DWORD CRegistryKey::QueryDWORD(const char* valueName, DWORD defaultValue) {
  DWORD type = 0, value = 0, size = sizeof value;
  // A value of another type, or one whose size is not 4 bytes, yields the default; a REG_SZ value
  // is one example.
  if (RegQueryValueExA(m_current, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return defaultValue;
  return value;
}

void CRegistryKey::QueryString(const char* valueName, char* buffer, DWORD bufferSize) {
  if (buffer == nullptr || bufferSize == 0) return;
  DWORD type = 0, size = bufferSize;
  LONG rc = RegQueryValueExA(m_current, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  // The check size > bufferSize rejects a reported length past the buffer. On any failure the
  // buffer becomes an empty string.
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size > bufferSize) {
    buffer[0] = '\0';
    return;
  }
  // A value stored without its terminator still reads as a terminated text.
  if (size == 0 || buffer[size - 1] != '\0') {
    // Adding the missing terminator needs one byte past the data. When the buffer is full without
    // one, for example 10 bytes read into a 10-byte buffer, the text is emptied rather than cut.
    if (size >= bufferSize) {
      buffer[0] = '\0';
      return;
    }
    buffer[size] = '\0';
  }
}

LONG CRegistryKey::Flush() { return RegFlushKey(m_current); }

DWORD CRegistryKey::CreateKey(const char* subKey) {
  HKEY created = nullptr;
  DWORD disposition = 0;
  // An existing key is opened rather than failing, and disposition reports whether the key was
  // created or opened.
  if (RegCreateKeyExA(m_current, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &created,
                      &disposition) != ERROR_SUCCESS)
    throw CRuntimeError("RegCreateKeyEx() failed");
  MakeCurrent(created);
  return disposition;
}

void CRegistryKey::DeleteKey(const char* subKey) {
  if (m_current == nullptr || subKey == nullptr) return;
  const LONG result = RegDeleteKeyA(m_current, subKey);
  if (result != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(result));  // the caller may pass the reason on
    throw CRuntimeError("RegDeleteKey() failed");
  }
}

void CRegistryKey::SetString(const char* valueName, const char* text) {
  const char* value = text != nullptr ? text : "";
  // The length counts the terminating null, as REG_SZ data stores it. A null text is written as an
  // empty string.
  if (RegSetValueExA(m_current, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>(std::strlen(value) + 1)) != ERROR_SUCCESS)
    throw CRuntimeError("RegSetValueEx() failed");
}

DWORD CRegistryKey::GetSubKeyCount() {
  DWORD count = 0;
  if (RegQueryInfoKeyA(m_current, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    throw CRuntimeError("RegQueryInfoKey() failed.");
  return count;
}

bool CRegistryKey::EnumSubKey(DWORD index, char* buffer, DWORD bufferSize) {
  if (buffer == nullptr || bufferSize == 0) return false;
  // length is in-out. Too small a buffer or an index past the last subkey makes the call fail, so
  // the method returns false.
  DWORD length = bufferSize;
  return RegEnumKeyExA(m_current, index, buffer, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}
