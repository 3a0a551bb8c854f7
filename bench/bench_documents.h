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

// Pages of a typeset manual, light on ink: a running head, a chapter title
// now and then, paragraphs of 10-point text in a narrow column (the first
// line indented, the last one short) and examples of a few short lines of
// code, and a page number; drawn by the same kind of generator.
inline std::string TypesetManual(int pages) {
  return R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/words [(the) (printer) (page) (of) (a) (setting) (is) (to) (and) (saving) (toner) (in) (each) (job) (for)
        (level) (dots) (removed) (queue) (target) (options) (default) (when) (with) (user) (document) (share)
        (menu) (dialog) (value)] def
/code [(PelnorRun job.ps) (reg query HKCU) (spool jobs) (level = 9) (/dialog) (lp -d Tovik_Sparlo) (savings 50)
       (cancel 12) (gs -r300) (spool printers)] def
/seed 11 def
/next { seed 1103 mul 4271 add 65521 mod /seed exch def seed } def
/body /Times-Roman findfont 10 scalefont def
/head /Times-Bold findfont 12 scalefont def
/mono /Courier findfont 9 scalefont def
/small /Times-Italic findfont 9 scalefont def
/line { /y y 12 sub def } def
1 1 )" + std::to_string(pages) +
         R"( {
  /page exch def
  small setfont 126 738 moveto (Tovik Sparlo manual) show 470 738 moveto page 3 string cvs show
  /y 714 def
  page 4 mod 1 eq { head setfont 126 y moveto (Chapter ) show page 3 string cvs show line line } if
  {
    y 96 lt { exit } if
    next 4 mod 0 eq {
      mono setfont
      1 1 next 4 mod 2 add { pop y 96 lt { exit } if 150 y moveto code next code length mod get show line } for
      line
    } {
      body setfont
      /lines next 5 mod 2 add def
      1 1 lines {
        /l exch def
        y 96 lt { exit } if
        l 1 eq { 141 } { 126 } ifelse y moveto
        /limit l lines eq { 180 next 160 mod add } { 450 } ifelse def
        { next words length mod words exch get show ( ) show currentpoint pop limit gt { exit } if } loop
        line
      } for
      /y y 5 sub def
    } ifelse
  } loop
  small setfont 300 60 moveto page 3 string cvs show
  showpage
} for
)";
}

}  // namespace sparlo_bench
