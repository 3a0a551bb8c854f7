// The links of message texts and link controls: how a message line splits
// around its "#" link, how a link text is normalised, and which links may
// reach the shell's opener at all.
#pragma once
#include <optional>
#include <string>

namespace vcl {

// One line of a message text as the message form lays it out.
struct MessageLine {
  enum Kind { Empty, Bevel, Plain, Link };
  Kind kind = Empty;
  std::string before;  // Plain: the whole line; Link: the text before "#"
  std::string link;    // the link text
  std::string rest;    // after the link (begins with its blank), may be empty
  bool email = false;  // a mail link: the link text holds "@"
};

MessageLine ParseMessageLine(const std::string& line);

// Which texts keep their scheme when a link is normalised: framework-7 also
// leaves "mailto:" texts alone, framework-6 only texts with "://".
enum class TLinkSchemes { SlashesOrMailto, SlashesOnly };

// A hyperlink's text: the trimmed url, else the caption; trimmed, and
// "http://" put in front when it holds no scheme of the given kind.
// Empty when both are empty.
std::string NormalizeHyperLink(const std::string& url, const std::string& caption,
                               TLinkSchemes schemes = TLinkSchemes::SlashesOrMailto);

// What the shell may open for a normalised link, or nothing when the link is
// refused. Only http, https, mailto and file links pass; a file link ("file://"
// in any case) becomes its bare path and passes only when it names an existing
// regular file that is neither executable nor a ".desktop" launcher; a mail
// link keeps its address and only its subject and body fields.
std::optional<std::string> LinkShellTarget(const std::string& link);

}  // namespace vcl
