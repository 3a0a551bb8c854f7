/*
 * Gives every object its runtime class record and the shared ways to destroy and describe it.
 * TClass links to its parent, so InheritsFrom walks up to the root. Free runs BeforeDestruction
 * before delete, and FreeDeleter wraps Free so no exception leaves it. The text helpers write a
 * GUID as 38 braced hex characters, and an object as its class name, '@' and a zero-padded hex
 * address.
 */
#include "delphi/object.h"

#include <cstdio>

#include "delphi/type_info.h"

namespace delphi {

bool TClass::InheritsFrom(const TClass& other) const {
  // A class counts as inheriting from itself, since the walk starts at this.
  for (const TClass* c = this; c; c = c->parent_)
    if (c == &other) return true;
  return false;
}

const TClass& TObject::ClassType() {
  static const TClass info("TObject", nullptr, &TObject::PublishedProperties);
  return info;
}

void* TObject::FindInterface(const TGUID&) { return nullptr; }

const TPropertyList& TObject::PublishedProperties() {
  static const TPropertyList none;
  return none;
}

void Free(TObject* obj) {
  if (!obj) return;
  obj->BeforeDestruction();
  delete obj;
}

void FreeDeleter::operator()(TObject* obj) const noexcept {
  try {
    Free(obj);
  } catch (...) {
    // Still referenced elsewhere: leaving it alive is the safe outcome.
  }
}

std::string GUIDToString(const TGUID& g) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.D1),
                unsigned(g.D2), unsigned(g.D3), g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6],
                g.D4[7]);
  return text;
}

std::string AddressText(const void* address) {
  char text[2 * sizeof(void*) + 1];
  std::snprintf(text, sizeof text, "%0*llX", int(2 * sizeof(void*)),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
  return text;
}

std::string ObjectDisplayText(const TObject* obj) {
  return std::string(obj ? obj->ClassName() : "nil") + "@" + AddressText(obj);
}

}  // namespace delphi
