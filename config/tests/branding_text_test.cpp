#include "branding_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace sparlo_config;

namespace {

TEST(BrandingText, KeysWithoutCaseAndBlanksAndALaterLineWins) {
  const BrandingText b = ParseBrandingText(
      "Version=4.1.2\r\n"
      "  homepageurl  =  https://home.example/a  \r\n"
      "no equals sign here\r\n"
      "Unknown=value\r\n"
      "TECHSUPPORTURL=https://first.example/\r"  // a lone CR ends a line too
      "TechSupportUrl=https://second.example/\n"
      "ContactEmail=help@brand.example\n"
      "ServiceEmail=mailto:service@brand.example\n"
      "DownloadUrl = https://dl.example/x=y/\n");
  EXPECT_EQ(b.version, "4.1.2");
  EXPECT_EQ(b.links.at("HomePageUrl"), "https://home.example/a");
  EXPECT_EQ(b.links.at("TechSupportUrl"), "https://second.example/");
  EXPECT_EQ(b.links.at("ContactEmail"), "help@brand.example");
  EXPECT_EQ(b.links.at("ServiceEmail"), "mailto:service@brand.example");
  // Only the first '=' splits a line, so the value keeps its own "x=y".
  EXPECT_EQ(b.links.at("DownloadUrl"), "https://dl.example/x=y/");
  // Five links: Version is kept apart, Unknown and the line without '=' are dropped, and
  // TechSupportUrl counts once.
  EXPECT_EQ(b.links.size(), 5u);
  EXPECT_TRUE(b.oemPrinters.empty());  // the caller keeps its built-in models
}

TEST(BrandingText, TheRightsNoticeGetsTheCircledCOnce) {
  EXPECT_EQ(ParseBrandingText("CopyRight=#169 2024 Brand #169").links.at("CopyRight"), "\xA9 2024 Brand #169");
  EXPECT_EQ(ParseBrandingText("copyright = Brand 2024").links.at("CopyRight"), "Brand 2024");
}

TEST(BrandingText, EveryOemPrinterLineAddsAModel) {
  const BrandingText b = ParseBrandingText("OEMPRINTER=Brand A\noemprinter = Brand B \nOEMPRINTER=Brand A\n");
  EXPECT_EQ(b.oemPrinters, (std::vector<std::string>{"Brand A", "Brand B", "Brand A"}));
}

TEST(BrandingText, LinksOtherThanWebAndMailAreLeftOutAndReported) {
  std::vector<std::pair<std::string, std::string>> rejected;
  // The links start from the defaults, so a rejected key keeps its default value.
  ProductLinks links = DefaultProductLinks();
  const std::string home = links.Value("HomePageUrl");
  const BrandingText b = ParseBrandingText(
      "HomePageUrl=javascript:alert(1)\n"
      "ResourcesUrl=file:///etc/passwd\n"
      "UpdateUrl=HTTP://updates.example/\n"
      "ContactEmail=\"x\"@evil\n"
      "ServiceEmail=cmd.exe /c\n",
      [&](const std::string& key, const std::string& value) { rejected.emplace_back(key, value); });
  ApplyBrandingLinks(b, links);
  EXPECT_EQ(links.Value("HomePageUrl"), home);
  // The scheme check ignores case, and the value is stored as written.
  EXPECT_EQ(links.Value("UpdateUrl"), "HTTP://updates.example/");
  EXPECT_EQ(rejected, (std::vector<std::pair<std::string, std::string>>{{"HomePageUrl", "javascript:alert(1)"},
                                                                        {"ResourcesUrl", "file:///etc/passwd"},
                                                                        {"ContactEmail", "\"x\"@evil"},
                                                                        {"ServiceEmail", "cmd.exe /c"}}));
}

TEST(BrandingText, ATextAboveTheLimitIsNotRead) {
  // The text is kLongestBrandingFile plus ten characters, so even a valid first line yields no
  // version.
  std::string text = "Version=9\n" + std::string(kLongestBrandingFile, 'x');
  EXPECT_EQ(BrandingVersion(text), "");
  EXPECT_EQ(BrandingVersion("Version = 2.0\n"), "2.0");
}

}  // namespace
