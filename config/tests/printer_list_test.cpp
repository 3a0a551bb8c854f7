#include "printer_list.h"

#include <gtest/gtest.h>

using namespace sparlo_config;

namespace {

TEST(PrinterList, FiltersAndMarksEachName) {
  const TOEMPrinterList models{"Ulmer PageStar"};
  const TPrinterList list = MarkPrinters({"Plain", "Lumidor Printer", "HP Fax", "fax server", "Sparlo", "Office Sparlo",
                                          "OFFICE SPARLO", "ulmer pagestar 200", "Ulmer PageStar Sparlo"},
                                         "Plain", models, "Sparlo");
  struct Expected {
    const char* name;
    bool supported, product, isDefault;
  };
  const Expected expected[] = {{"Plain", false, false, true},
                               {"fax server", false, false, false},
                               {"Sparlo", false, false, false},
                               {"Office Sparlo", false, true, false},
                               {"OFFICE SPARLO", false, true, false},
                               {"ulmer pagestar 200", true, false, false},
                               {"Ulmer PageStar Sparlo", false, true, false}};
  ASSERT_EQ(list.size(), std::size(expected));
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(list[i].Name, expected[i].name);
    EXPECT_EQ(list[i].IsSupportedModel, expected[i].supported);
    EXPECT_EQ(list[i].IsProductPrinter, expected[i].product);
    EXPECT_EQ(list[i].IsDefault, expected[i].isDefault);
  }
  EXPECT_EQ(FirstSupportedPrinter(list), "ulmer pagestar 200");
  EXPECT_EQ(FindProductPrinter(list), "Office Sparlo");
  EXPECT_EQ(FirstNonProductPrinter(list), "Plain");
  EXPECT_EQ(CurrentPrinterOf(list), "Plain");
}

TEST(PrinterList, ReconciliationReplacesOnlyAVanishedTarget) {
  const TOEMPrinterList none;
  const TPrinterList list = MarkPrinters({"Office Sparlo", "Desk", "Hall"}, "Hall", none, "Sparlo");
  EXPECT_EQ(ReconciledTargetPrinter("Desk", list), "Desk");
  EXPECT_EQ(ReconciledTargetPrinter("Gone", list), "Hall");
  EXPECT_EQ(ReconciledTargetPrinter("", list), "Hall");
  EXPECT_EQ(ReconciledTargetPrinter("desk", list), "Hall");  // names compare exactly
  const TPrinterList productDefault = MarkPrinters({"Office Sparlo", "Desk", "Hall"}, "Office Sparlo", none, "Sparlo");
  EXPECT_EQ(ReconciledTargetPrinter("Gone", productDefault), "Desk");
  EXPECT_EQ(ReconciledTargetPrinter("Gone", {}), "");
  // A stored product printer is kept only as a name in the list; it is never offered as a target.
  EXPECT_EQ(ReconciledTargetPrinter("Gone", MarkPrinters({"HP Fax", "Lumidor 1"}, "HP Fax", none, "Sparlo")), "");
}

TEST(PrinterList, BuiltInModelsFillOnlyAnEmptyList) {
  TOEMPrinterList models;
  InitSupportedModelList(models);
  EXPECT_EQ(models, BuiltInPrinterModels());
  EXPECT_EQ(models.size(), 4u);
  TOEMPrinterList branded{"Brand X"};
  InitSupportedModelList(branded);
  EXPECT_EQ(branded, TOEMPrinterList{"Brand X"});
}

}  // namespace
