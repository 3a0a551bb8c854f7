/*
 * Checks TConnectionString::Parse against OLE DB connection-string rules. Keys are matched
 * case-insensitively, values may be quoted, and a doubled '=' in a key stands for one '='. Values
 * written by QuoteConnectionValue must read back exactly, and malformed text must raise
 * EDatabaseError without its content in the message.
 */
#include <gtest/gtest.h>

#include "platform/database/connection_string.h"
#include "platform/database/errors.h"

#include <vector>

using ado::TConnectionString;

TEST(ConnectionString, ReadsKeysByOleDbRules) {
  // Spaces around keys and unquoted values are trimmed. "a==b=1" gives key "a=b" with value "1".
  // The empty pair between ";;" is skipped, and 'it''s' reads as it's.
  TConnectionString s = TConnectionString::Parse(
      " Provider = Microsoft.Jet.OLEDB.4.0 ;Data Source=\"/a b;c/x.sdf\";jet oledb:database password='it''s';"
      "a==b=1;;Mode=Read;mode=Share Deny None");
  EXPECT_EQ(s.Value("provider"), "Microsoft.Jet.OLEDB.4.0");
  EXPECT_EQ(s.Value("Data Source"), "/a b;c/x.sdf");
  EXPECT_EQ(s.Value("Jet OLEDB:Database Password"), "it's");
  EXPECT_EQ(s.Value("a=b"), "1");
  EXPECT_EQ(s.Value("MODE"), "Share Deny None");  // the last one counts
  EXPECT_FALSE(s.Has("User ID"));
  EXPECT_EQ(s.Value("User ID"), "");
}

TEST(ConnectionString, QuotedValuesReadBackUnchanged) {
  // Each value holds a separator, a quote, an edge space or an '='. The following Data Source must
  // still parse, which shows the quoting ended exactly where it should.
  for (std::string value : {"plain", "", "a;b", "it's", "say \"hi\"", "both ' and \"", " lead", "trail ", "x=y", "=x"}) {
    TConnectionString s = TConnectionString::Parse("Jet OLEDB:Database Password=" + ado::QuoteConnectionValue(value) +
                                                   ";Data Source=/x");
    EXPECT_EQ(s.Value("Jet OLEDB:Database Password"), value);
    EXPECT_EQ(s.Value("Data Source"), "/x");
  }
}

TEST(ConnectionString, MalformedTextIsRefusedWithoutRepeatingIt) {
  // The cases are: no '=', an empty key, an unclosed quote, text after a closing quote, a quote
  // inside an unquoted value, and an embedded NUL. The NUL case is kept by passing an explicit
  // length of 16.
  for (const std::string& text : std::vector<std::string>{"secret", "=secret", "Password=\"secret", "Password='secret' x;", "Password=sec\"ret",
                           std::string("Password=se\0cret", 16)}) {
    try {
      TConnectionString::Parse(text);
      ADD_FAILURE() << text;
    } catch (const ado::EDatabaseError& e) {
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
  }
}
