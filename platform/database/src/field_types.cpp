#include "platform/database/field_types.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace ado {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string TrimSpacesAndTabs(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

struct NameType {
  const char* name;
  TFieldType type;
};

// The Jet type names, as declared types; sized text and binary types take
// their size from the brackets.
constexpr NameType kDeclaredTypes[] = {
    {"BIT", TFieldType::ftBoolean},          {"BOOLEAN", TFieldType::ftBoolean},
    {"LOGICAL", TFieldType::ftBoolean},      {"YESNO", TFieldType::ftBoolean},
    {"TINYINT", TFieldType::ftByte},         {"BYTE", TFieldType::ftByte},
    {"INTEGER1", TFieldType::ftByte},        {"SMALLINT", TFieldType::ftSmallint},
    {"SHORT", TFieldType::ftSmallint},       {"INTEGER2", TFieldType::ftSmallint},
    {"INTEGER", TFieldType::ftInteger},      {"INT", TFieldType::ftInteger},
    {"LONG", TFieldType::ftInteger},         {"INTEGER4", TFieldType::ftInteger},
    {"BIGINT", TFieldType::ftLargeint},      {"COUNTER", TFieldType::ftAutoInc},
    {"AUTOINCREMENT", TFieldType::ftAutoInc}, {"BINARY", TFieldType::ftBytes},
    {"VARBINARY", TFieldType::ftVarBytes},   {"IMAGE", TFieldType::ftBlob},
    {"LONGBINARY", TFieldType::ftBlob},      {"BLOB", TFieldType::ftBlob},
    {"REAL", TFieldType::ftSingle},          {"SINGLE", TFieldType::ftSingle},
    {"FLOAT4", TFieldType::ftSingle},        {"FLOAT", TFieldType::ftFloat},
    {"DOUBLE", TFieldType::ftFloat},         {"FLOAT8", TFieldType::ftFloat},
    {"NUMBER", TFieldType::ftFloat},         {"MONEY", TFieldType::ftCurrency},
    {"CURRENCY", TFieldType::ftCurrency},    {"DECIMAL", TFieldType::ftBCD},
    {"NUMERIC", TFieldType::ftBCD},          {"CHAR", TFieldType::ftFixedChar},
    {"VARCHAR", TFieldType::ftString},       {"NCHAR", TFieldType::ftFixedWideChar},
    {"NVARCHAR", TFieldType::ftWideString},  {"TEXT", TFieldType::ftMemo},
    {"MEMO", TFieldType::ftMemo},            {"LONGTEXT", TFieldType::ftMemo},
    {"NTEXT", TFieldType::ftWideMemo},       {"DATETIME", TFieldType::ftDateTime},
    {"DATE", TFieldType::ftDateTime},        {"TIME", TFieldType::ftDateTime},
    {"UNIQUEIDENTIFIER", TFieldType::ftGuid}, {"GUID", TFieldType::ftGuid},
};

}  // namespace

TDeclaredType FieldTypeFromDeclaredType(const std::string& declared) {
  std::string text = Upper(TrimSpacesAndTabs(declared));
  int size = 0;
  bool sized = false;
  std::size_t open = text.find('(');
  if (open != std::string::npos && text.back() == ')') {
    std::string digits = TrimSpacesAndTabs(text.substr(open + 1, text.size() - open - 2));
    char* end = nullptr;
    long value = std::strtol(digits.c_str(), &end, 10);
    if (!digits.empty() && *end == '\0' && value > 0 && value < (1 << 30)) {
      size = static_cast<int>(value);
      sized = true;
    }
    text = TrimSpacesAndTabs(text.substr(0, open));
  }
  for (const NameType& entry : kDeclaredTypes) {
    if (text != entry.name) continue;
    TDeclaredType result{entry.type, sized ? size : 0};
    // TEXT(n) is Jet's sized text, as VARCHAR(n).
    if (entry.type == TFieldType::ftMemo && sized) result.DataType = TFieldType::ftString;
    if (entry.type == TFieldType::ftWideMemo && sized) result.DataType = TFieldType::ftWideString;
    return result;
  }
  return {};
}

bool IsIntegerFieldType(TFieldType type) {
  switch (type) {
    case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord: case TFieldType::ftBoolean:
    case TFieldType::ftAutoInc: case TFieldType::ftLargeint: case TFieldType::ftLongWord:
    case TFieldType::ftShortint: case TFieldType::ftByte:
      return true;
    default:
      return false;
  }
}

bool IsFloatFieldType(TFieldType type) {
  switch (type) {
    case TFieldType::ftFloat: case TFieldType::ftCurrency: case TFieldType::ftBCD: case TFieldType::ftFMTBcd:
    case TFieldType::ftExtended: case TFieldType::ftSingle:
      return true;
    default:
      return false;
  }
}

bool IsTextFieldType(TFieldType type) {
  switch (type) {
    case TFieldType::ftString: case TFieldType::ftMemo: case TFieldType::ftFmtMemo: case TFieldType::ftFixedChar:
    case TFieldType::ftWideString: case TFieldType::ftGuid: case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo: case TFieldType::ftDate: case TFieldType::ftTime: case TFieldType::ftDateTime:
      return true;
    default:
      return false;
  }
}

}  // namespace ado
