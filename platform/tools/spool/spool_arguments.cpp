#include "spool_arguments.h"

#include <strings.h>

#include <algorithm>
#include <charconv>

namespace spool {

namespace {

bool Number(const std::string& text, unsigned long low, unsigned long high, unsigned long& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

// "A3,A4": the papers a printer offers, each once.
bool PaperList(const std::string& text, std::vector<platform::PaperSize>& papers) {
  papers.clear();
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const platform::PaperSize* paper = platform::PaperNamed(text.substr(start, comma - start));
    if (paper == nullptr) return false;
    for (const auto& p : papers)
      if (p.code == paper->code) return false;
    papers.push_back(*paper);
    start = comma + 1;
  }
  return !papers.empty();
}

bool SameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The job options of the usual `lp` command that set the job's settings.
bool JobOption(const std::string& option, Command& c) {
  const auto equals = option.find('=');
  if (equals == std::string::npos) return false;
  const std::string name = option.substr(0, equals), value = option.substr(equals + 1);
  if (name == "media") {
    const platform::PaperSize* paper = platform::PaperNamed(value);
    if (paper != nullptr) c.paperSize = paper->code;
    return paper != nullptr;
  }
  if (name == "orientation-requested") {
    if (SameText(value, "portrait") || value == "3") return c.orientation = 1, true;
    if (SameText(value, "landscape") || value == "4") return c.orientation = 2, true;
  }
  return false;
}

}  // namespace

std::string Usage() {
  return "usage: spool print -p PRINTER [-d DOCNAME] [-u USER] [--pages N] [-o media=A3|A4|A5|B4|B5|Letter|Legal|"
         "Tabloid|Executive] [-o orientation-requested=portrait|landscape] [FILE]\n"
         "       spool cancel ID | restart ID\n"
         "       spool printers | ports | jobs [-p PRINTER]\n"
         "       spool add-printer NAME --folder DIR [--dpi N] [--papers PAPER,...]\n";
}

Parsed ParseArguments(const std::vector<std::string>& args) {
  if (args.empty()) return {std::nullopt, "no command given"};
  Command c;
  const std::string& verb = args[0];
  std::vector<std::string> positional;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (a == "-p" || a == "--printer") {
      if (!value(c.printer)) return {std::nullopt, a + " needs a printer name"};
    } else if (a == "-d" || a == "--document") {
      if (!value(c.document)) return {std::nullopt, a + " needs a document name"};
    } else if (a == "-u" || a == "--user") {
      if (!value(c.user) || c.user.empty()) return {std::nullopt, a + " needs a user name"};
    } else if (a == "--folder") {
      if (!value(c.folder) || c.folder.empty()) return {std::nullopt, "--folder needs a folder"};
    } else if (a == "--dpi") {
      unsigned long dpi = 0;
      if (!value(text) || !Number(text, 72, 4800, dpi)) return {std::nullopt, "--dpi needs a number from 72 to 4800"};
      c.dpi = static_cast<int>(dpi);
    } else if (a == "--papers") {
      if (!value(text) || !PaperList(text, c.papers))
        return {std::nullopt, "--papers needs papers such as A4,A3 (each once, the first is the default)"};
    } else if (a == "--pages") {
      unsigned long pages = 0;
      if (!value(text) || !Number(text, 0, 1000000, pages)) return {std::nullopt, "--pages needs a page count"};
      c.pages = static_cast<unsigned>(pages);
    } else if (a == "-o") {
      if (!value(text) || !JobOption(text, c)) return {std::nullopt, "-o needs media=PAPER or orientation-requested=portrait|landscape"};
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      return {std::nullopt, "unknown option " + a};
    } else {
      positional.push_back(a);
    }
  }
  auto only = [&](std::size_t most, const char* what) -> std::optional<std::string> {
    if (positional.size() > most) return std::string("too many arguments for ") + what;
    return std::nullopt;
  };
  if (verb == "print") {
    c.action = Action::Print;
    if (c.printer.empty()) return {std::nullopt, "print needs -p PRINTER"};
    if (auto e = only(1, "print")) return {std::nullopt, *e};
    if (!positional.empty() && positional[0] != "-") c.file = positional[0];
  } else if (verb == "cancel" || verb == "restart") {
    c.action = verb == "cancel" ? Action::Cancel : Action::Restart;
    if (positional.size() != 1 || !Number(positional[0], 1, 0x7FFFFFFF, c.jobId))
      return {std::nullopt, verb + " needs one job id"};
  } else if (verb == "printers" || verb == "ports" || verb == "jobs") {
    c.action = verb == "printers" ? Action::Printers : verb == "ports" ? Action::Ports : Action::Jobs;
    if (auto e = only(0, verb.c_str())) return {std::nullopt, *e};
  } else if (verb == "add-printer") {
    c.action = Action::AddPrinter;
    if (positional.size() != 1 || positional[0].empty()) return {std::nullopt, "add-printer needs one printer name"};
    c.name = positional[0];
    if (c.folder.empty()) return {std::nullopt, "add-printer needs --folder DIR"};
  } else {
    return {std::nullopt, "unknown command " + verb};
  }
  return {c, {}};
}

}  // namespace spool
