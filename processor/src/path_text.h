// Paths as the processor forms them, with this platform's separator.
#pragma once
#include <string>

constexpr char kPathSeparator = '/';

// A full path gets a separator at its end when it has none; anything else
// (empty, a bare name) stays as it is.
void AppendSeparatorToFullPath(std::string& path);

// The short form of a path; the path itself when the system has none for it.
std::string ShortPathOf(const std::string& path);

// `text` in double quotes when a Windows command line would otherwise split
// it or lose characters of it; unchanged when it needs none.
std::string QuoteCommandLineArgument(const std::string& text);
