// Delphi edit masks on a Qt line edit: the translation of a Delphi mask into a
// Qt input mask (by a table, one mask character at a time), the plain text of
// a masked display text, and the checks of the input dialog's mask kinds.
#pragma once
#include <string>
#include <vector>

#include "delphi/format_settings.h"
#include "delphi/platform_exceptions.h"

namespace vcl {

// A part of a masked text outside its bounds ("'%s' is out of range [%d..%d]").
using delphi::Exception;
DELPHI_EXCEPTION(EMaskRangeError, Exception)

struct QtEditMask {
  std::string qtMask;         // for QLineEdit::setInputMask, blank included
  char blank = '_';           // shown in the empty places
  bool saveLiterals = true;   // Delphi's second field
  std::string places;          // per display position: '\0' for input, else the literal
};

// "mask;save;blank" in Delphi's syntax; ':' and '/' stand for the separators.
QtEditMask TranslateEditMask(const std::string& delphiMask, char dateSeparator, char timeSeparator);

// The typed characters of a display text, blanks read as spaces, trailing
// spaces dropped; positions beyond the display text are never read.
std::string MaskPlainText(const QtEditMask& mask, const std::string& displayText);
// The display text for a plain text: its characters go into the input
// places in order, empty places show the blank.
std::string MaskDisplayText(const QtEditMask& mask, const std::string& plainText);

// Part n of a masked text: the two characters at position 3n (counted from
// 0), blanks included, cut short at the end of the text.
std::string MaskPart(const std::string& displayText, int n);

enum MaskKind { mkNone = 0, mkDate = 1, mkMonthYear = 2, mkTime = 3, mkShortTime = 4, mkTelephone = 5 };

// The Delphi mask a mask kind sets; empty for mkNone (the mask stays).
std::string MaskOfKind(int kind, const delphi::TFormatSettings& settings);
// The kind's checks on the display text, in order: EConvertError for a part
// that is not a whole number, EMaskRangeError for a part out of bounds.
void CheckMaskKind(int kind, const std::string& displayText, const delphi::TFormatSettings& settings);

}  // namespace vcl
