// What the viewer tells the user when the usage statistics cannot be read.
// The reason itself goes to the log.
#pragma once

namespace statsviewer {

// The application title.
inline constexpr const char* kStatisticsTitle = "Tovik Sparlo Statistics";

// The box of a failed database routine: its text and caption.
inline constexpr const char* kDatabaseFailureText = "Database operations failed!";
inline constexpr const char* kDatabaseFailureCaption = "Sparlo";

}  // namespace statsviewer
