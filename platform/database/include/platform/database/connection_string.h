// Connection strings by the OLE DB rules: "key=value" pairs separated by ";",
// keys without regard to case and trimmed, a value in '...' or "..." (the
// quote doubled inside) may hold ";", "=" and blanks; "==" in a key is one "=".
// The last occurrence of a key counts. Parse errors never repeat the text,
// which may hold a password.
#pragma once
#include <map>
#include <string>

namespace ado {

class TConnectionString {
 public:
  TConnectionString() = default;
  // Raises EDatabaseError on a malformed text.
  static TConnectionString Parse(const std::string& text);

  // The value of a key ("" when absent), keys without regard to case.
  std::string Value(const std::string& key) const;
  bool Has(const std::string& key) const;

 private:
  struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, std::string, LessNoCase> values_;
};

// A value as it must stand after "key=": unchanged when it needs no quotes,
// otherwise in double quotes (or single quotes when it holds a double quote
// and no single one), the enclosing quote doubled inside.
std::string QuoteConnectionValue(const std::string& value);

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Jet OLEDB:Database Password=%s;"
// with both values quoted where they need it.
std::string JetConnectionString(const std::string& dataSource, const std::string& password);

// The keys of the desktop-database provider.
inline constexpr const char* kProviderKey = "Provider";
inline constexpr const char* kDataSourceKey = "Data Source";
inline constexpr const char* kPasswordKey = "Jet OLEDB:Database Password";
inline constexpr const char* kModeKey = "Mode";
inline constexpr const char* kJetProvider = "Microsoft.Jet.OLEDB.4.0";

}  // namespace ado
