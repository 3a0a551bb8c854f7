// The text library is loaded on the first text call only, once, and its
// absence makes text calls fail as GDI does instead of ending the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BinPath;

struct ChildRun {
  int status = -1;
  int mappings = -1;  // of the text library, when the child ended
  std::string bitmap;  // hex
  int complaints = 0;  // lines on standard error about the text library
};

ChildRun RunChild(const std::string& program, const std::string& mode, const std::string& outputFile) {
  ChildRun run;
  run.status = testing_support::RunProgram({program, mode}, "", outputFile, true);
  std::istringstream output(testing_support::ReadFile(outputFile));
  // Standard error is mixed in (a sanitizer's report may follow): the count
  // is the first line of digits alone, the bitmap the line after it.
  std::string line;
  while (std::getline(output, line))
    if (line.starts_with("text output unavailable"))
      ++run.complaints;
    else if (run.mappings < 0 && !line.empty() && line.find_first_not_of("0123456789") == std::string::npos &&
             std::getline(output, run.bitmap))
      run.mappings = std::stoi(line);
  return run;
}

class TextLibrary : public testing_support::MachineRootTest {};

TEST_F(TextLibrary, IsMappedOnlyByAProgramThatDrawsText) {
  const ChildRun shapes = RunChild(BinPath("text_library_child"), "shapes", root / "shapes.txt");
  EXPECT_EQ(shapes.status, 0);
  EXPECT_EQ(shapes.mappings, 0);
  EXPECT_EQ(shapes.complaints, 0);

  const ChildRun text = RunChild(BinPath("text_library_child"), "text", root / "text.txt");
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.mappings, 1);
  EXPECT_NE(text.bitmap, shapes.bitmap);  // the text reached the bitmap
}

TEST_F(TextLibrary, MissingLibraryFailsEachTextCallWithModuleNotFound) {
  // The program and the platform library alone in a folder: the text library
  // is looked for beside the platform library.
  const fs::path folder = root / "alone";
  fs::create_directories(folder);
  for (const char* file : {"text_library_child", "libSparloPlatform.so"})
    fs::copy_file(BinPath(file), folder / file);

  const ChildRun run = RunChild((folder / "text_library_child").string(), "unavailable", root / "unavailable.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.mappings, 0);
  EXPECT_EQ(run.complaints, 1);  // once, however many calls failed
  EXPECT_EQ(run.bitmap, std::string(run.bitmap.size(), 'f'));  // nothing drawn
  EXPECT_FALSE(run.bitmap.empty());
}

}  // namespace
