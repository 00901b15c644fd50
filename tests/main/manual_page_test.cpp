// The manual page, as the build makes it from its source: it renders without a warning and
// carries the project's version.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

namespace {

TEST(ManualPage, RendersWithoutWarnings) {
  if (std::system("groff -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
  std::string command = std::string("groff -ww -z -man ") + CORVANE_MANUAL + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 1024> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out, "");
}

TEST(ManualPage, FooterCarriesTheProjectVersion) {
  std::ifstream page(CORVANE_MANUAL);
  std::string title;
  std::getline(page, title);
  EXPECT_NE(title.find(" \"corvane " CORVANE_VERSION "\" "), std::string::npos) << title;
  std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(std::regex_search(text, std::regex("@[A-Z_]+@"))) << "a placeholder left";
}

}  // namespace
