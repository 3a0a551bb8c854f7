// Ghostscript's -dSAFER still lets a job read, write and delete files in
// Ghostscript's temporary folder. Each run gets a folder of its own inside
// the user's temp folder, as its temporary and working folder, and loses it
// afterwards: a job can then touch nothing but its own scratch files.
#pragma once
#include <string>

class GhostscriptTempFolder {
 public:
  // Creates the folder, after removing those that killed runs left; Path()
  // stays empty when that fails.
  GhostscriptTempFolder();
  // Removes the folder with whatever the run left in it.
  ~GhostscriptTempFolder();
  GhostscriptTempFolder(const GhostscriptTempFolder&) = delete;
  GhostscriptTempFolder& operator=(const GhostscriptTempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // The processor's environment with TMPDIR, TEMP and TMP naming the folder,
  // as entries NAME=VALUE each ended by a zero byte.
  std::string Environment() const;

 private:
  std::string m_path;
};
