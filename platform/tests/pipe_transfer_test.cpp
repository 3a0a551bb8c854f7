#include "platform/pipe_transfer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "testing/machine_root_fixture.h"

using namespace win;

namespace {

class PipeTransferTest : public testing_support::MachineRootTest {};

// A file written as the reader writes page files, and one that only appends
// (which the kernel cannot splice into): both get every byte in order, a
// move never takes more than asked, and the pipe's end reads as 0.
TEST_F(PipeTransferTest, MovesWhatThePipeHoldsUpToTheSizeAskedAndEndsWithThePipe) {
  for (const DWORD access : {DWORD{GENERIC_WRITE}, DWORD{FILE_APPEND_DATA}}) {
    SCOPED_TRACE(access);
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    const std::string text = "0123456789abcdefghij";
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writeEnd, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    CloseHandle(writeEnd);
    const std::string path = root / ("page" + std::to_string(access));
    HANDLE file = CreateFileA(path.c_str(), access, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(WriteFile(file, "BM", 2, &written, nullptr));  // a header written before
    EXPECT_EQ(platform::MovePipeToFile(readEnd, file, 5), 5);
    EXPECT_EQ(platform::MovePipeToFile(readEnd, file, 100), 15);
    EXPECT_EQ(platform::MovePipeToFile(readEnd, file, 100), 0);
    CloseHandle(file);
    CloseHandle(readEnd);
    EXPECT_EQ(testing_support::ReadFile(path), "BM" + text);
  }
  EXPECT_EQ(platform::MovePipeToFile(nullptr, nullptr, 1), -1);
}

}  // namespace
