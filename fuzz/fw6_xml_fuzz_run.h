// One run of a framework-6 XML parser over fuzz bytes split into lines,
// counting its events; aborts when more than the allowed elements are open.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework6/rtl/xml.h"

struct XmlFuzzRun {
  long starts = 0, ends = 0, attributes = 0;
  bool failed = false;
};

template <class TParser>
XmlFuzzRun RunXmlParser(const std::uint8_t* data, std::size_t size) {
  using namespace fw6;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TOwned<CStringList> lines(New<CStringList>());
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines->Add(text.substr(start, end - start));
    start = end + 1;
  }
  TOwned<TParser> parser(New<TParser>(nullptr));
  parser->SetLines(lines.get());
  XmlFuzzRun run;
  long open = 0;
  parser->OnStartTag = [&](CXmlParser*, const std::string&, void*) {
    ++run.starts;
    if (++open > CXmlParser::kMaxDepth) std::abort();
  };
  parser->OnEndTag = [&](CXmlParser*, const std::string&, void*) {
    ++run.ends;
    --open;
  };
  parser->OnAttribute = [&](CXmlParser*, const std::string&, const std::string&, const std::string&) {
    ++run.attributes;
  };
  try {
    parser->Execute();
  } catch (const CXmlParseException&) {
    run.failed = true;
  }
  return run;
}
