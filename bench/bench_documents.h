// Documents the benchmarks print.
#pragma once

#include <string>

namespace sparlo_bench {

// Pages of office text: a heading and 56 lines of words drawn by a small
// generator, so that no two pages are alike.
inline std::string OfficeText(int pages) {
  return R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/words [(toner) (the) (saving) (of) (printer) (a) (page) (and) (document) (with) (office) (report)
        (quarterly) (figures) (in) (for) (ink) (customer) (account) (is) (to) (statement) (balance)
        (meeting) (minutes) (department) (budget) (approved) (request) (delivery)] def
/seed 7 def
/next { seed 1103 mul 4271 add 65521 mod /seed exch def seed } def
/body /Times-Roman findfont 10.5 scalefont def
/head /Helvetica-Bold findfont 16 scalefont def
1 1 )" + std::to_string(pages) +
         R"( {
  /page exch def
  head setfont 72 730 moveto (Chapter ) show page 3 string cvs show
  body setfont
  0 1 55 {
    /line exch def 72 706 line 11.6 mul sub moveto
    1 1 24 { pop next words length mod words exch get show ( ) show currentpoint pop 500 gt { exit } if } for
  } for
  showpage
} for
)";
}

}  // namespace sparlo_bench
