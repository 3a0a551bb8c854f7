/*
 * Filters installed printer names and marks each one, then picks names out of the marked list.
 * MarkPrinters drops the names that are not offered and records three marks for each name it
 * keeps: supported model, product printer and default. Each lookup returns the first matching
 * entry in list order, or an empty string when none matches. ReconciledTargetPrinter combines
 * these lookups into the start-up target choice.
 */
#include "printer_list.h"

#include <algorithm>

namespace sparlo_config {

namespace {

std::string Upper(std::string s) {
  // Changes only the ASCII letters a-z; all other bytes are left as they are.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

template <class Test>
std::string FirstNameWhere(const TPrinterList& list, Test test) {
  auto it = std::find_if(list.begin(), list.end(), test);
  // An empty result means no entry matched.
  return it == list.end() ? std::string() : it->Name;
}

}  // namespace

bool IsOfferedPrinterName(const std::string& name) {
  // rfind with position 0 is a starts-with test. Both this test and the "Fax" test match case
  // exactly, unlike the product and model tests.
  return name.rfind("Lumidor", 0) != 0 && name.find("Fax") == std::string::npos;
}

bool IsProductPrinterName(const std::string& name, const std::string& product) {
  // With product "Sparlo", "Office Sparlo" matches but "sparlo" alone does not, because it is not
  // longer than the product word.
  return name.size() > product.size() && EndsWith(Upper(name), Upper(product));
}

bool IsSupportedModelName(const std::string& name, const TOEMPrinterList& models, const std::string& product) {
  const std::string upper = Upper(name);
  // A product printer is never marked as a supported model, even when it starts with a model name.
  if (EndsWith(upper, Upper(product))) return false;
  // Matches a model as a case-insensitive prefix, so "ULMER PAGESTAR 200" matches "Ulmer
  // PageStar".
  return std::any_of(models.begin(), models.end(), [&](const std::string& m) { return upper.rfind(Upper(m), 0) == 0; });
}

TPrinterList MarkPrinters(const std::vector<std::string>& names, const std::string& defaultPrinter,
                          const TOEMPrinterList& models, const std::string& product) {
  TPrinterList list;
  for (const std::string& n : names)
    if (IsOfferedPrinterName(n))
      list.push_back({n, IsSupportedModelName(n, models, product), IsProductPrinterName(n, product), n == defaultPrinter});
  return list;
}

bool PrinterListContains(const std::string& name, const TPrinterList& list) {
  return std::any_of(list.begin(), list.end(), [&](const TPrinterItem& i) { return i.Name == name; });
}

std::string FirstSupportedPrinter(const TPrinterList& list) {
  return FirstNameWhere(list, [](const TPrinterItem& i) { return i.IsSupportedModel; });
}
std::string FirstNonProductPrinter(const TPrinterList& list) {
  return FirstNameWhere(list, [](const TPrinterItem& i) { return !i.IsProductPrinter; });
}
std::string FindProductPrinter(const TPrinterList& list) {
  return FirstNameWhere(list, [](const TPrinterItem& i) { return i.IsProductPrinter; });
}
std::string CurrentPrinterOf(const TPrinterList& list) {
  return FirstNameWhere(list, [](const TPrinterItem& i) { return i.IsDefault; });
}

std::string ReconciledTargetPrinter(const std::string& storedTarget, const TPrinterList& list) {
  // An empty stored target, or one that is no longer installed, falls back to the default printer.
  if (!storedTarget.empty() && PrinterListContains(storedTarget, list)) return storedTarget;
  std::string target = CurrentPrinterOf(list);
  for (const TPrinterItem& i : list)
    if (i.Name == target && i.IsProductPrinter) return FirstNonProductPrinter(list);
  return target;
}

const TOEMPrinterList& BuiltInPrinterModels() {
  // Built once, on the first call.
  static const TOEMPrinterList models{"Ulmer PageStar", "Ulmer ColorPage", "Ulmer InkLine", "Ulmer OfficeLine"};
  return models;
}

void InitSupportedModelList(TOEMPrinterList& models) {
  // A list that already holds names is kept as it is.
  if (models.empty()) models = BuiltInPrinterModels();
}

}  // namespace sparlo_config
