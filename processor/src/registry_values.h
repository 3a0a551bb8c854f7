// Values read the way every processor setting is read: a number only from a
// REG_DWORD (else the default), a text only from REG_SZ or REG_EXPAND_SZ of at
// most 260 bytes with its zero (else empty).
#pragma once
#include <cstdint>
#include <string>

#include "support/registry_key.h"

std::string QueryRegistryText(CRegistryKey& key, const char* name);
int32_t QueryRegistryNumber(CRegistryKey& key, const char* name, int32_t defaultValue);
