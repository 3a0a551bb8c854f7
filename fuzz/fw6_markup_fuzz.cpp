// Framework-6 entity decoding on any text: never longer than its input, no
// NUL byte made from a reference, and the same result when run twice over a
// text without "&". Then the markup object input fills an object with every
// property kind from a tag tree built from the same bytes, one line a step:
// "+name=value" opens a child, "-" closes it, "name=value" adds an attribute.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../framework6/rtl/tests/every_kind_object.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/markup.h"
#include "framework6/rtl/serialization.h"

using namespace fw6;

namespace {

class CFuzzTag : public CMLTag {
 public:
  using CMLTag::CMLTag;
  CMLTag* CreateChild() override { return New<CFuzzTag>(Context()); }
};

void BuildTree(CMLTag* root, const std::string& text) {
  std::vector<CMLTag*> path{root};
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line == "-") {
      if (path.size() > 1) path.pop_back();
      continue;
    }
    const bool child = !line.empty() && line[0] == '+';
    if (child) line.erase(0, 1);
    const std::size_t eq = line.find('=');
    const std::string name = line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    if (child) {
      CMLTag* tag = path.back()->AddChild();
      tag->Name = name;
      if (eq != std::string::npos) tag->Value = Variant(value);
      path.push_back(tag);
    } else {
      path.back()->AddAttribute(name, value, '\0');
    }
  }
}

void ReadMarkupObject(const std::string& text) {
  TOwned<CFuzzTag> root(New<CFuzzTag>(0));
  BuildTree(root.get(), text);
  TOwned<CMLObjectInput> in(New<CMLObjectInput>(root.get()));
  TOwned<fw6_testing::CEveryKind> obj(New<fw6_testing::CEveryKind>());
  try {
    in->ReadObject(0, obj.get());
  } catch (const CSerializeException&) {
  } catch (const EConvertError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string decoded = fw6::DecodeEntities(text);
  if (decoded.size() > text.size()) std::abort();
  std::size_t nulIn = 0, nulOut = 0;
  for (char c : text) nulIn += c == '\0';
  for (char c : decoded) nulOut += c == '\0';
  if (nulOut > nulIn) std::abort();
  if (text.find('&') == std::string::npos && decoded != text) std::abort();
  ReadMarkupObject(text);
  return 0;
}
