/*
 * Loads an 8-bit XML text into a flat list of start, text and end nodes. Each byte becomes one
 * UTF-16 unit through the Windows-1252 code point table before QXmlStreamReader parses it. Every
 * name, attribute and text is turned back into bytes by ToAnsi. Nesting depth and entity expansion
 * are bounded, and the nodes are kept only when the whole text has parsed.
 */
#include "platform/xml_document.h"

#include <QString>
#include <QXmlStreamReader>

#include <array>

#include "platform/ansi_text.h"

namespace platform {

namespace {

QString FromAnsi(const std::string& text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (unsigned char c : text) out.append(QChar(static_cast<char16_t>(AnsiCodePoint(c))));
  return out;
}

std::string ToAnsi(QStringView text) {
  static const std::array<char16_t, 32> high = [] {
    std::array<char16_t, 32> a{};
    for (int i = 0; i < 32; ++i) a[i] = static_cast<char16_t>(AnsiCodePoint(static_cast<unsigned char>(0x80 + i)));
    return a;
  }();
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    // Code points below 0x80 and from 0xA0 to 0xFF are the same byte in Windows-1252. Others are
    // looked up among the 32 code points of bytes 0x80 to 0x9F, so U+20AC becomes 0x80 and U+4E2D
    // becomes '?'.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out += static_cast<char>(u);
      continue;
    }
    char c = '?';
    // U+FFFD never maps back to a byte, so it stays '?'.
    for (int b = 0; b < 32; ++b)
      if (high[b] == u && u != 0xFFFD) c = static_cast<char>(0x80 + b);
    // A surrogate pair is one character.
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) ++i;
    out += c;
  }
  return out;
}

}  // namespace

bool XmlDocument::LoadXml(const std::string& text) {
  nodes_.clear();
  error_.clear();
  line_ = column_ = 0;
  const QString source = FromAnsi(text);
  QXmlStreamReader reader(source);
  reader.setEntityExpansionLimit(kMaxEntityExpansion);
  // Nodes collect in a local list and replace nodes_ only on success, so a failed load leaves
  // nodes_ empty from the clear above.
  std::vector<XmlNode> nodes;
  int depth = 0;
  bool tooDeep = false;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        // The break only leaves the switch, and the flag then stops the loop. With kMaxDepth 256,
        // 256 nested elements load and the 257th start tag fails.
        if (++depth > kMaxDepth) {
          tooDeep = true;
          break;
        }
        XmlNode node{XmlNode::StartElement, ToAnsi(reader.qualifiedName()), {}, {}};
        for (const QXmlStreamAttribute& a : reader.attributes())
          node.attributes.emplace_back(ToAnsi(a.qualifiedName()), ToAnsi(a.value()));
        nodes.push_back(std::move(node));
        break;
      }
      case QXmlStreamReader::EndElement:
        --depth;
        nodes.push_back(XmlNode{XmlNode::EndElement, ToAnsi(reader.qualifiedName()), {}, {}});
        break;
      case QXmlStreamReader::Characters:
        if (!reader.isWhitespace() || reader.isCDATA())
          nodes.push_back(XmlNode{XmlNode::Text, {}, {}, ToAnsi(reader.text())});
        break;
      default:
        break;  // declarations, comments, instructions, unresolved references
    }
    if (tooDeep) break;
  }
  if (tooDeep || reader.hasError()) {
    error_ = tooDeep ? "The document nests elements deeper than " + std::to_string(kMaxDepth) + " levels."
                     : ToAnsi(reader.errorString());
    line_ = reader.lineNumber();
    column_ = reader.columnNumber();
    return false;
  }
  nodes_ = std::move(nodes);
  return true;
}

}  // namespace platform
