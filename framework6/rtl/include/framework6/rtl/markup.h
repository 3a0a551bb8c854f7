// The markup element model (unit KuMLang): the reading context with its
// entity decoding, and the tag tree the markup object reader walks.
#pragma once
#include <cstdint>
#include <string>

#include "framework6/rtl/lists.h"

namespace fw6 {

// One pass over the text: "&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;" and
// decimal references "&#n;" with n in 1..255. A decimal reference that is
// empty, no number, out of range or without ";" stays as it is and ends the
// decoding of references (named entities after it are still decoded).
std::string DecodeEntities(const std::string& text);

class CMLContext : public CObject {
  DELPHI_CLASS(CMLContext, CObject)

 public:
  bool CaseSensitive = false;
  char QuoteChar = '"';
  std::string ElementPrefix = "C";
  bool DecodeEntitiesFlag = true;

  // Cuts as many leading characters as the prefix has, whatever they are.
  std::string RemovePrefix(const std::string& name) const;
  std::string AddPrefix(const std::string& name) const { return ElementPrefix + name; }
  std::string Decode(const std::string& text) const { return DecodeEntitiesFlag ? DecodeEntities(text) : text; }
  // -1, 0 or 1.
  int CompareNames(const std::string& a, const std::string& b) const;
};

class CMLTag : public CObject {
  DELPHI_CLASS(CMLTag, CObject)

 public:
  explicit CMLTag(std::int32_t context);
  ~CMLTag() override;

  std::int32_t Context() const { return context_; }
  std::string Name;
  Variant Value;
  CStringList* Attributes() const { return attributes_.get(); }

  virtual CMLTag* CreateChild() = 0;
  CMLTag* AddChild();
  // "name=value", or with a quote character "name=<q>value<q>".
  void AddAttribute(const std::string& name, const std::string& value, char quote);
  void Clear();
  int IndexOfChild(const std::string& name, bool caseSensitive) const;
  int ChildCount() const { return children_->Count(); }
  CMLTag* Child(int index) const { return static_cast<CMLTag*>(children_->Items(index)); }

 private:
  std::int32_t context_;
  TOwned<CStringList> attributes_;
  TOwned<CObjectList> children_;
};

}  // namespace fw6
