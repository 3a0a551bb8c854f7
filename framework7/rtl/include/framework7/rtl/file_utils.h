// Path, file and folder routines. Both "/" and "\" count as delimiters when a
// path is tested; the platform's "/" is the one added.
#pragma once
#include <string>
#include <vector>

namespace fw7 {

class CPath {
 public:
  static constexpr char Delimiter = '/';
  static bool IsDelimiter(char c) { return c == '/' || c == '\\'; }
  // Path, a delimiter when neither side has one, then Name (without its
  // first delimiter when Path already ends with one).
  static std::string Combine(const std::string& path, const std::string& name, char delimiter = Delimiter);
  // An empty path stays empty.
  static std::string AddTrailingDelimiter(const std::string& path);
  static std::string ExtractFileName(const std::string& path);
  static std::string ExtractFilePath(const std::string& path);  // with its trailing delimiter
  static std::string ExtractFileExt(const std::string& path);   // with its "."
  static std::string ExtractFileNameWithoutExt(const std::string& path);
  static std::string ChangeFileExt(const std::string& path, const std::string& extension);
  static std::string ExpandFileName(const std::string& path);
};

class CFile {
 public:
  static bool Exists(const std::string& fileName);
  static bool Delete(const std::string& fileName);
  // True, unchanged, when fileName exists; false when it is blank or has a
  // folder part; else its absolute form, then each folder in order.
  static bool Find(std::string& fileName, const std::vector<std::string>& folders);
  // Whether the file starts with the signature's bytes; false on any error.
  static bool ValidateSignature(const std::string& fileName, const std::string& signature);
};

class CDirectory {
 public:
  static bool Exists(const std::string& path);
  // full := path with a trailing delimiter; the folder and its missing
  // parents are made; CIOException "Could not create directory '%s'".
  static void Create(const std::string& path, std::string& full);
  static void Ensure(const std::string& path, std::string& full);
};

}  // namespace fw7
