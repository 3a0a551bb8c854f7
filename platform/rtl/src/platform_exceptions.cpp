/*
 * Raises the abort and assertion exceptions; an assertion adds the unit name in parentheses when
 * one is given.
 */
#include "delphi/platform_exceptions.h"

namespace delphi {

void Abort() { throw EAbort("Operation aborted"); }

void AssertionFailed(const std::string& text, const char* unit) {
  throw EAssertionFailed(unit ? text + " (" + unit + ")" : text);
}

}  // namespace delphi
