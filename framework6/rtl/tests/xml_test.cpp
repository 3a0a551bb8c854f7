/*
 * Tests the simple and document XML parsers by turning each parse into a text log with one line
 * per event. S marks a start tag, E an end tag, and A tag.name=value an attribute. X, D, DE, EL
 * and C mark the simple parser's declaration, doctype, doctype end, element declaration and
 * comment events. The fixture's helpers fill a line list, hook the handlers, run Execute and
 * return the log, so each test compares a single string. An element's text arrives as an attribute
 * named after the element, and parse errors are CXmlParseException messages that end with the line
 * and position.
 */
#include "framework6/rtl/xml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fw6_test_support.h"
#include "framework6/rtl/xml_document_parser.h"

using namespace fw6;

namespace {

// The helpers append to the shared log and never clear it, so a test that parses twice clears log
// between the calls.
class XmlParserTest : public fw6_testing::FrameworkTest {
 protected:
  // Runs the parser over the lines and answers its events, one per line.
  std::string Parse(CXmlParser* parser, const std::vector<std::string>& lines) {
    // The list stays alive until Parse returns, which is after Execute has finished reading it.
    TOwned<CStringList> list(New<CStringList>());
    for (const std::string& l : lines) list->Add(l);
    parser->SetLines(list.get());
    // Each handler captures this and appends to log while Execute runs, so the log is complete
    // once Execute returns.
    parser->OnStartTag = [this](CXmlParser*, const std::string& t, void*) { log += "S " + t + "\n"; };
    parser->OnEndTag = [this](CXmlParser*, const std::string& t, void*) { log += "E " + t + "\n"; };
    parser->OnAttribute = [this](CXmlParser*, const std::string& t, const std::string& n, const std::string& v) {
      log += "A " + t + "." + n + "=" + v + "\n";
    };
    parser->Execute();
    return log;
  }
  std::string Simple(const std::vector<std::string>& lines) {
    // Simple hooks its five extra handlers before Parse adds the common three, and TOwned frees
    // the parser when Simple returns.
    TOwned<CSimpleXmlParser> p(New<CSimpleXmlParser>(nullptr));
    p->OnXmlDeclaration = [this](CXmlParser*, const std::string& t, void*) { log += "X " + t + "\n"; };
    p->OnDocType = [this](CXmlParser*, const std::string& t, void*) { log += "D " + t + "\n"; };
    p->OnDocTypeEnd = [this](CXmlParser*) { log += "DE\n"; };
    p->OnElementDeclaration = [this](CXmlParser*, const std::string& n, const std::string& c) {
      log += "EL " + n + "(" + c + ")\n";
    };
    p->OnComment = [this](CXmlParser*, const std::string& t, void*) { log += "C " + t + "\n"; };
    return Parse(p.get(), lines);
  }
  std::string Document(const std::vector<std::string>& lines) {
    // Only the common three handlers are hooked, so comments and declarations leave no line in the
    // log.
    TOwned<CXmlDocumentParser> p(New<CXmlDocumentParser>(nullptr));
    return Parse(p.get(), lines);
  }
  // Only CXmlParseException is caught; "no error" means the parse finished without throwing, and
  // any other exception reaches the test.
  std::string SimpleError(const std::vector<std::string>& lines) {
    try {
      Simple(lines);
    } catch (const CXmlParseException& e) {
      return e.Message();
    }
    return "no error";
  }
  std::string log;
};

// Each level adds "<e>" and "</e>", so Nested(3) is "<e><e><e></e></e></e>" and every level costs
// 7 characters.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<e>";
  for (int i = 0; i < depth; ++i) s += "</e>";
  return s;
}

// The expected log shows that </TO> closes To and </note> closes Note, that spaces may surround
// "=", and that comment text keeps its spaces. Entities are decoded except in the attribute whose
// name ends in Base64, which stays "a&amp;b".
TEST_F(XmlParserTest, SimpleParserWalksDeclarationsCommentsTagsAndText) {
  EXPECT_EQ(Simple({"<?xml version=\"1.0\"?><!DOCTYPE note [",
                    "  <!ELEMENT note (#PCDATA)>",
                    "]>",
                    "<!-- a <b> -> c -->",
                    "<Note id=\"7\" kind = \"a&amp;b\">",
                    "  <To>Tove &lt;x&gt;</TO>",
                    "  <Empty/>",
                    "  <data valueBase64=\"a&amp;b\" />",
                    "</note>"}),
            "X version=\"1.0\"\n"
            "D note\n"
            "EL note(#PCDATA)\n"
            "DE\n"
            "C  a <b> -> c \n"
            "S Note\nA Note.id=7\nA Note.kind=a&b\n"
            "S To\nA To.To=Tove <x>\nE To\n"
            "S Empty\nE Empty\n"
            "S data\nA data.valueBase64=a&amp;b\nE data\n"
            "E Note\n");
}

// The default context the parsers fell back on is gone before the tracker
// lists what was never freed.
TEST_F(XmlParserTest, TheDefaultContextIsFreedAtShutdown) {
  Simple({"<a>x &amp; y</a>"});
  // The text "x &amp; y" must arrive decoded as "x & y" before shutdown is checked.
  ASSERT_NE(log.find("A a.a=x & y"), std::string::npos) << log;
  Shutdown();
  // After Shutdown, the log must not contain the tracker's listing of objects that were never
  // freed.
  EXPECT_EQ(Log().find("Debug Reference Listing"), std::string::npos) << Log();
}

TEST_F(XmlParserTest, SimpleParserTextWithQuoteAndEqualsIsReadAsAttributes) {
  EXPECT_EQ(Simple({"<a>x=\"1\" y=\"2\"</a>"}), "S a\nA a.x=1\nA a.y=2\nE a\n");
  log.clear();
  // Text without "=" still becomes an attribute, one with an empty name.
  EXPECT_EQ(Simple({"<a>say \"hi\"</a>"}), "S a\nA a.=say \"hi\"\nE a\n");
}

// Each case pairs the input lines with the full exception message, including its line and
// position.
TEST_F(XmlParserTest, SimpleParserErrorsNameTheirPlace) {
  const struct {
    std::vector<std::string> lines;
    std::string message;
  } cases[] = {
      {{"<a><"}, "White space is not allowed at this location. Line 1, Position 4"},
      {{"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?>"}, "Invalid XML declaration. Line 2, Position 1"},
      {{"<a>b?>"}, "Invalid XML declaration. Line 1, Position 6"},
      {{"<!DOCTYPE a []>", "<!DOCTYPE a []>"}, "Could not have multiple DOCTYPE declarations. Line 2, Position 1"},
      {{"<!DOCTYPE a [<!ELEMENT b ["}, "Invalid character Line 1, Position 26"},
      {{"<!DOCTYPE a []<"}, "The character '>' was expected. Line 1, Position 15"},
      // A document type without an internal subset never closes.
      {{"<!DOCTYPE a>", "<a/>"}, "The character '>' was expected. Line 2, Position 4"},
      {{"<a>", "<b></b>"}, "The character '>' was expected. Line 2, Position 4"},
      {{"<!ELEMENT a (b)>"}, "Could not have a DTD declaration outside of a DTD. Line 1, Position 1"},
      {{"<1a/>"}, "A name was started with an invalid character. Line 1, Position 1"},
      {{"<!DOCTYPE  1 []>"}, "A name was started with an invalid character. Line 1, Position 12"},
      {{"<a b c=\"1\">"}, "Invalid name 'b c' Line 1, Position 11"},
      {{"<a></b>"}, "End tag '</b>' does not match the start tag 'a' Line 1, Position 4"},
      {{"<a b=1 c=\"2\">"}, "A string literal was expected, but no opening quote character was found. Line 1, Position 13"},
      {{"<a b=\"1>"}, "A string literal was expected, but no opening quote character was found. Line 1, Position 8"},
      {{"<a b=\"1\" c>"}, "Missing equals sign between attribute and attribute value. Line 1, Position 11"},
      // No open element: nothing to match, not a crash.
      {{"</a>"}, "End tag '</a>' does not match the start tag '' Line 1, Position 1"},
      {{"<a/></a>"}, "End tag '</a>' does not match the start tag '' Line 1, Position 5"},
      {{"/>"}, "End tag '/>' does not match the start tag '' Line 1, Position 1"},
      {{"<e>" + Nested(256) + "</e>"}, "Elements are nested deeper than 256 levels. Line 1, Position 769"},
  };
  // The first input line is streamed into the failure message so a failing case can be identified.
  for (const auto& c : cases) EXPECT_EQ(SimpleError(c.lines), c.message) << c.lines[0];
}

TEST_F(XmlParserTest, SimpleParserEdgeCases) {
  // A declaration and the root on one line; end tags ignore letter case.
  EXPECT_EQ(Simple({"<?xml version=\"1.0\"?><Root></ROOT>"}), "X version=\"1.0\"\nS Root\nE Root\n");
  log.clear();
  // ">" opening a line has no previous character to look at.
  EXPECT_EQ(Simple({"<a", ">x</a>"}), "S a\nA a.a=x\nE a\n");
  log.clear();
  // 256 levels are allowed: each level logs "S e\n" and "E e\n", 8 characters, so 256 * 8 = 2048.
  EXPECT_EQ(Simple({Nested(256)}).size(), 256 * 8u);
}

TEST_F(XmlParserTest, SimpleParserReportsEachLineAsProgress) {
  TOwned<CSimpleXmlParser> p(New<CSimpleXmlParser>(nullptr));
  std::string progress;
  // The handler receives the current line number and the total number of lines.
  p->OnProgress = [&](CExecutableComponent*, std::int32_t pos, std::int32_t total) {
    progress += std::to_string(pos) + "/" + std::to_string(total) + " ";
  };
  Parse(p.get(), {"<a>", "</a>"});
  // Every run starts afresh.
  p->Execute();
  EXPECT_EQ(progress, "1/2 2/2 1/2 2/2 ");
}

TEST_F(XmlParserTest, DocumentParserWalksElementsAttributesAndText) {
  // Text lines are joined with CR LF, and the character reference 13 also reads as CR LF. The text
  // "&amp;amp;" comes out as "&", while the Base64 attribute decodes once to "&amp;".
  EXPECT_EQ(Document({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                      "<Root id=\"1\" empty=\"\" dataBase64=\"&amp;amp;\">",
                      "  <!-- skipped -->",
                      "  <Text>one",
                      "two&#13;three&amp;amp;</Text>",
                      "  <Code><![CDATA[<x>]]></Code>",
                      "  <Other/>",
                      "</Root>"}),
            "S Root\nA Root.id=1\nA Root.empty=\nA Root.dataBase64=&amp;\n"
            "S Text\nA Text.Text=one\r\ntwo\r\nthree&\nE Text\n"
            "S Code\nA Code.Code=<x>\nE Code\n"
            "S Other\nE Other\n"
            "E Root\n");
}

TEST_F(XmlParserTest, DocumentParserRefusesBadDocumentsBeforeAnyEvent) {
  // An empty log after the throw shows that each bad document is refused before any handler is
  // called.
  const std::vector<std::string> bad[] = {
      {"<a>", "<b>", "</a>"},
      {Nested(257)},
      // Nested entity expansion stops in bounded memory.
      {"<!DOCTYPE a [", "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">",
       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">",
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">",
       "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">",
       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">", "]>", "<a>&e;&e;&e;&e;</a>"},
  };
  for (const auto& lines : bad) {
    log.clear();
    EXPECT_THROW(Document(lines), CXmlParseException) << lines.back();
    EXPECT_EQ(log, "");
  }
  try {
    Document({"<a>", "</b>"});
  } catch (const CXmlParseException& e) {
    EXPECT_NE(e.Message().find("Line 2, Position"), std::string::npos) << e.Message();
  }
}

TEST_F(XmlParserTest, DocumentParserLoadsNoExternalEntity) {
  const std::string secret = root / "secret.txt";
  // The file is written so that the SYSTEM entity below names an existing file.
  std::ofstream(secret) << "TOP-SECRET";
  // This local log shadows the fixture's member and holds this parse's result.
  const std::string log = Document({"<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]>", "<a>x&e;y</a>"});
  // The file's content must not appear in any event, yet the element a is still reported.
  EXPECT_EQ(log.find("TOP-SECRET"), std::string::npos) << log;
  EXPECT_NE(log.find("S a"), std::string::npos);
}

TEST_F(XmlParserTest, DocumentParserEndsOpenElementsWhenAHandlerFails) {
  TOwned<CXmlDocumentParser> p(New<CXmlDocumentParser>(nullptr));
  TOwned<CStringList> list(New<CStringList>());
  list->Add("<a><b c=\"boom\"/></a>");
  p->SetLines(list.get());
  std::string events;
  p->OnStartTag = [&](CXmlParser*, const std::string& t, void*) { events += "S " + t + " "; };
  p->OnEndTag = [&](CXmlParser*, const std::string& t, void*) { events += "E " + t + " "; };
  p->OnAttribute = [&](CXmlParser*, const std::string&, const std::string&, const std::string&) {
    // Throwing from the attribute handler of b stops the parse partway through.
    throw CRuntimeException("boom");
  };
  EXPECT_THROW(p->Execute(), CRuntimeException);
  // Even though the handler threw, b and a both get their end events before the exception reaches
  // Execute's caller.
  EXPECT_EQ(events, "S a S b E b E a ");
}

}  // namespace
