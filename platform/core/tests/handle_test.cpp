/*
 * Checks the Windows error plumbing: closing a null handle fails with ERROR_INVALID_HANDLE as the
 * last error, closing INVALID_HANDLE_VALUE fails too, and system error texts end in CRLF while an
 * unknown code gives an empty text.
 */
#include "platform/errors.h"
#include "platform/handle.h"

#include <gtest/gtest.h>

using namespace win;

TEST(Handle, ClosingAnInvalidHandleFailsWithInvalidHandle) {
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST(Errors, TextsEndWithCrLfAndUnknownCodesHaveNone) {
  EXPECT_EQ(ErrorText(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified.\r\n");
  EXPECT_EQ(ErrorText(0xDEADBEEF), "");
  char* text = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call allocate the text and store its address in text,
  // which is why the buffer is released with LocalFree.
  ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED,
                           0, reinterpret_cast<LPSTR>(&text), 0, nullptr),
            0u);
  EXPECT_STREQ(text, "Access is denied.\r\n");
  LocalFree(text);
}
