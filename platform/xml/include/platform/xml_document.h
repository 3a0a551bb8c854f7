// The XML document object: a whole document read from 8-bit text (as a
// document loaded from a string, the declared encoding is ignored) and kept
// as its walk in document order, so no tree of any depth is ever recursed.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct XmlNode {
  enum Kind { StartElement, Text, EndElement };
  Kind kind;
  std::string name;                                         // elements
  std::vector<std::pair<std::string, std::string>> attributes;  // start only
  std::string text;                                         // text and CDATA
};

class XmlDocument {
 public:
  static constexpr int kMaxDepth = 256;
  static constexpr int kMaxEntityExpansion = 4096;

  // False on a malformed document: nothing is kept and the reader's message
  // and position are. Texts are Windows-1252 both ways ("?" for characters
  // it has not); whitespace-only text is dropped; no DTD or external entity
  // is loaded, an unresolved reference yields nothing.
  bool LoadXml(const std::string& text);

  const std::vector<XmlNode>& Nodes() const { return nodes_; }
  const std::string& ErrorText() const { return error_; }
  long long ErrorLine() const { return line_; }
  long long ErrorColumn() const { return column_; }

 private:
  std::vector<XmlNode> nodes_;
  std::string error_;
  long long line_ = 0;
  long long column_ = 0;
};

}  // namespace platform
