#include "support/registry_key.h"

#include "platform/errors.h"
#include "support/runtime_error.h"

using namespace win;

CRegistryKey::CRegistryKey() : CRegistryKey(HKEY_LOCAL_MACHINE) {}

CRegistryKey::CRegistryKey(HKEY root) : m_root(root), m_current(root) {}

CRegistryKey::~CRegistryKey() { CloseKey(m_current); }

LONG CRegistryKey::CloseKey(HKEY key) {
  if (key == nullptr || key == m_root) return 0;
  LONG result = RegCloseKey(key);
  if (key == m_current) m_current = m_root;
  return result;
}

void CRegistryKey::Open(const char* subKey, REGSAM access) {
  if (subKey == nullptr || *subKey == '\0') return;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(m_current, subKey, 0, access, &opened) != ERROR_SUCCESS)
    throw CRuntimeError("RegOpenKeyEx() failed");
  HKEY previous = m_current;
  m_current = opened;
  if (previous != m_root) RegCloseKey(previous);
}

void CRegistryKey::SetDWORD(const char* valueName, DWORD value) {
  if (RegSetValueExA(m_current, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) !=
      ERROR_SUCCESS)
    throw CRuntimeError("RegSetValueEx() failed");
}

DWORD CRegistryKey::QueryDWORD(const char* valueName, DWORD defaultValue) {
  DWORD type = 0, value = 0, size = sizeof value;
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
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size > bufferSize) {
    buffer[0] = '\0';
    return;
  }
  // A value stored without its terminator still reads as a terminated text.
  if (size == 0 || buffer[size - 1] != '\0') {
    if (size >= bufferSize) {
      buffer[0] = '\0';
      return;
    }
    buffer[size] = '\0';
  }
}

LONG CRegistryKey::Flush() { return RegFlushKey(m_current); }
