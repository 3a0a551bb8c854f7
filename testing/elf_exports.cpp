/*
 * Lists the names a 64-bit ELF library exports: the defined global or weak symbols of each dynamic
 * symbol section, read from the whole file held in memory. Every read goes through a bounds check
 * that throws std::runtime_error when the file is too short.
 */
#include "testing/elf_exports.h"

#include <elf.h>

#include <cstring>
#include <stdexcept>

#include "testing/machine_root_fixture.h"

namespace testing_support {

std::set<std::string> ExportedSymbols(const std::string& library) {
  const std::string file = ReadFile(library);
  auto at = [&file](std::size_t offset, std::size_t size) {
    // Checked as two comparisons so that offset + size cannot overflow.
    if (offset > file.size() || size > file.size() - offset) throw std::runtime_error("truncated ELF file");
    return file.data() + offset;
  };
  Elf64_Ehdr header;
  std::memcpy(&header, at(0, sizeof header), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    throw std::runtime_error(library + " is no 64-bit ELF file");
  std::set<std::string> names;
  for (int i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    std::memcpy(&section, at(header.e_shoff + std::size_t(i) * header.e_shentsize, sizeof section), sizeof section);
    if (section.sh_type != SHT_DYNSYM) continue;
    // A dynamic symbol section's sh_link is the index of its string table's section header.
    Elf64_Shdr strings;
    std::memcpy(&strings, at(header.e_shoff + std::size_t(section.sh_link) * header.e_shentsize, sizeof strings),
                sizeof strings);
    for (std::size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size; offset += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, at(section.sh_offset + offset, sizeof symbol), sizeof symbol);
      const int binding = ELF64_ST_BIND(symbol.st_info);
      // Undefined symbols are imports, and local ones are not exported.
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      if (symbol.st_name >= strings.sh_size) throw std::runtime_error("bad symbol name");
      const char* name = at(strings.sh_offset + symbol.st_name, 1);
      // strnlen stops at the string table's end when a name lacks its terminator.
      names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
    }
  }
  return names;
}

}  // namespace testing_support
