// One open registry key: walks down a key path one open at a time, keeps only
// the innermost key open; failed opens and writes throw, reads fall back to
// their defaults. The port monitor also creates, deletes and enumerates keys.
#pragma once
#include "platform/registry.h"

class CRegistryKey {
 public:
  CRegistryKey();                              // on HKEY_LOCAL_MACHINE
  explicit CRegistryKey(win::HKEY root);       // CreateWithRoot
  virtual ~CRegistryKey();
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  win::LONG CloseKey(win::HKEY key);
  win::LONG Close() { return CloseKey(m_current); }
  void OpenKey(const char* subKey) { Open(subKey, win::KEY_ALL_ACCESS); }
  void OpenKeyReadOnly(const char* subKey) { Open(subKey, win::KEY_READ); }
  void SetDWORD(const char* valueName, win::DWORD value);
  win::DWORD QueryDWORD(const char* valueName, win::DWORD defaultValue);
  void QueryString(const char* valueName, char* buffer, win::DWORD bufferSize);
  win::LONG Flush();

  // Creates or opens the path below the current key and makes it current;
  // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
  win::DWORD CreateKey(const char* subKey);
  // Deletes a sub-key (without sub-keys of its own) of the current key.
  void DeleteKey(const char* subKey);
  void SetString(const char* valueName, const char* text);
  win::DWORD GetSubKeyCount();
  // True when the sub-key with that index exists and its name fit the buffer.
  bool EnumSubKey(win::DWORD index, char* buffer, win::DWORD bufferSize);

  win::HKEY GetCurrent() const { return m_current; }

 private:
  void Open(const char* subKey, win::REGSAM access);
  void MakeCurrent(win::HKEY key);

  win::HKEY m_root;
  win::HKEY m_current;
};
