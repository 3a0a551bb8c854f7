// Build tool: writes the template and the schema database from the text source.
// Usage: sparlo_schema_files SCHEMA_TEXT TEMPLATE_FILE SCHEMA_FILE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbsetup/schema_files.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SCHEMA_TEXT TEMPLATE_FILE SCHEMA_FILE\n", argv[0]);
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    for (const char* file : {argv[2], argv[3]}) std::filesystem::remove(file);
    dbsetup::WriteSchemaFiles(text.str(), argv[2], argv[3], dbsetup::kDefaultDatabasePassword);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    for (const char* file : {argv[2], argv[3]}) std::filesystem::remove(file);
    return 1;
  }
  return 0;
}
