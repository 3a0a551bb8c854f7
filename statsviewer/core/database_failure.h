// What the viewer tells the user when the usage statistics cannot be read:
// which file, and what to do about it. The reason itself goes to the log.
#pragma once
#include <string>

namespace statsviewer {

// The application title, which captions the viewer's boxes.
inline constexpr const char* kStatisticsTitle = "Tovik Sparlo Statistics";

// "Database operations failed!", the database file, and what to do: a
// missing file is made by the configuration program when it starts; any
// other failure names the log that holds the reason (when there is one).
std::string DatabaseFailureText(const std::string& databaseFile, bool fileExists, const std::string& logFile);

}  // namespace statsviewer
