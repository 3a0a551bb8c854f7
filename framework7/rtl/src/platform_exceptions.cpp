/*
 * Throws EAbort, or EAssertionFailed with the unit name appended in parentheses when one is given.
 */
#include "framework7/rtl/platform_exceptions.h"

namespace fw7 {

void Abort() { throw EAbort("Operation aborted"); }

void AssertionFailed(const std::string& text, const char* unit) {
  throw EAssertionFailed(unit ? text + " (" + unit + ")" : text);
}

}  // namespace fw7
