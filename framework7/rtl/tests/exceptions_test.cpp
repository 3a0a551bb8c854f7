/*
 * Checks that an empty exception message falls back to the class name, that ClassName holds
 * through a base reference, that callers can catch by a parent class, and the bracketed forms
 * CFormatMessage builds. The timestamped form is checked only for its shape, since the current
 * time changes.
 */
#include <gtest/gtest.h>

#include <algorithm>


#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/format_message.h"

namespace fw7 {
namespace {

TEST(Exceptions, EmptyMessageBecomesTheClassName) {
  EXPECT_EQ(CException().Message(), "CException");
  EXPECT_EQ(CIOException("").Message(), "CIOException");
  EXPECT_EQ(CIOException("disk").Message(), "disk");
  // The reference is bound to a temporary whose lifetime is extended, and ClassName still reports
  // the derived class.
  const CException& asBase = CCryptoException();
  EXPECT_STREQ(asBase.ClassName(), "CCryptoException");
}

TEST(Exceptions, TreeLetsCallersCatchByParent) {
  try {
    throw CBase64Exception("x");
  } catch (const CSystemException& e) {
    EXPECT_STREQ(e.ClassName(), "CBase64Exception");
  }
}

TEST(FormatMessage, BracketedForms) {
  EXPECT_EQ(CFormatMessage::ErrorCode(5, "x"), "[Error(5)] x");
  EXPECT_EQ(CFormatMessage::Error("x"), "[Error] x");
  EXPECT_EQ(CFormatMessage::Prefixed("Warning", "y"), "[Warning] y");
  EXPECT_EQ(CFormatMessage::FromException(CExecuteException("System is busy.")), "CExecuteException: System is busy.");
  // "[@" short date, blank, long time "] t" with the default formats.
  const std::string stamped = CFormatMessage::Timestamped("t");
  EXPECT_EQ(stamped.rfind("[@", 0), 0u);
  // Only the fixed parts are checked: the ending, and two slashes and two colons from the date and
  // time.
  EXPECT_EQ(stamped.substr(stamped.size() - 4), "m] t") << stamped;
  EXPECT_EQ(std::count(stamped.begin(), stamped.end(), '/'), 2) << stamped;
  EXPECT_EQ(std::count(stamped.begin(), stamped.end(), ':'), 2) << stamped;
}

}  // namespace
}  // namespace fw7
