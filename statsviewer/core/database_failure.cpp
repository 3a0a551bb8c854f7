/*
 * Builds the message for an unreadable statistics database, naming the file and giving advice that
 * depends on whether the file exists.
 */
#include "database_failure.h"

#include "framework7/product/pelnor_defs.h"

namespace statsviewer {

std::string DatabaseFailureText(const std::string& databaseFile, bool fileExists, const std::string& logFile) {
  std::string text = "Database operations failed!\n\nThe usage statistics could not be read from\n" + databaseFile + "\n\n";
  if (!fileExists) {
    text += "The file does not exist yet. " + fw7::pelnor::FullProductName +
            " creates it when it starts: start " + fw7::pelnor::FullProductName +
            " once, then open the statistics again.";
  } else {
    text += "Make sure that the file may be read and is not damaged, then open the statistics again.";
    // The log is pointed to only when the file exists and a log name was given.
    if (!logFile.empty()) text += "\nThe reason is written in the log\n" + logFile;
  }
  return text;
}

}  // namespace statsviewer
