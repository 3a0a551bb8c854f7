/*
 * Tests LoadXml through Walk, which renders the nodes as compact markup. The cases are
 * Windows-1252 text both ways with the declared encoding ignored, dropped whitespace with kept
 * CDATA, and malformed or too deep input that fails and leaves no nodes.
 */
#include "platform/xml_document.h"

#include <gtest/gtest.h>

#include <string>

using platform::XmlDocument;
using platform::XmlNode;

namespace {

// "<name a=v>" "text" "</name>" in walk order.
std::string Walk(const XmlDocument& d) {
  std::string out;
  for (const XmlNode& n : d.Nodes()) {
    if (n.kind == XmlNode::StartElement) {
      out += "<" + n.name;
      for (const auto& [k, v] : n.attributes) out += " " + k + "=" + v;
      out += ">";
    } else if (n.kind == XmlNode::Text) {
      out += "[" + n.text + "]";
    } else {
      out += "</" + n.name + ">";
    }
  }
  return out;
}

TEST(XmlDocument, TextIsWindows1252BothWaysAndTheDeclaredEncodingIsIgnored) {
  XmlDocument d;
  // The euro sign is byte 0x80; U+4E2D has no byte and reads back as "?".
  ASSERT_TRUE(d.LoadXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a t=\"\x80\xe9\">x&#x4E2D;\xfc</a>"));
  EXPECT_EQ(Walk(d), "<a t=\x80\xe9>[x?\xfc]</a>");
}

TEST(XmlDocument, WhitespaceOnlyTextIsDroppedAndCdataKept) {
  XmlDocument d;
  ASSERT_TRUE(d.LoadXml("<a>\r\n  <b/>\r\n  <![CDATA[<x>&]]></a>"));
  EXPECT_EQ(Walk(d), "<a><b></b>[<x>&]</a>");
}

TEST(XmlDocument, MalformedOrTooDeepKeepsNothing) {
  XmlDocument d;
  ASSERT_TRUE(d.LoadXml("<ok/>"));
  EXPECT_FALSE(d.LoadXml("<a><b></a>"));
  EXPECT_TRUE(d.Nodes().empty());
  EXPECT_FALSE(d.ErrorText().empty());
  EXPECT_EQ(d.ErrorLine(), 1);

  std::string deep;
  for (int i = 0; i < XmlDocument::kMaxDepth; ++i) deep += "<e>";
  for (int i = 0; i < XmlDocument::kMaxDepth; ++i) deep += "</e>";
  EXPECT_TRUE(d.LoadXml(deep));
  // Exactly kMaxDepth levels load; one more level fails.
  EXPECT_FALSE(d.LoadXml("<e>" + deep + "</e>"));
  EXPECT_TRUE(d.Nodes().empty());
}

}  // namespace
