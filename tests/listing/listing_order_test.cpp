#include "listing_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <string_view>

#include "directory_scan.h"
#include "fake_platform.h"
#include "search_request.h"

namespace {

// Scans a fake directory of the given entries and sorts it; returns the names in order.
std::vector<std::string> sorted_names(FakePlatform& fake, std::vector<FakeEntry> entries) {
  fake.drives.drives[3].directory({"D"}).children = std::move(entries);
  scan_directory(parse_search_request("C:\\D\\*.*", PathForms::posix));
  order_table.resize(entry_count);
  std::iota(order_table.begin(), order_table.end(), 0u);
  sort_listing();
  std::vector<std::string> names;
  for (uint32_t i = 0; i < entry_count; ++i) {
    std::string text = entry_table[order_table[i]].name_text.data();
    text.erase(text.find_last_not_of(' ') + 1);
    names.push_back(text);
  }
  return names;
}

TEST(ListingOrder, KindThenExtensionThenName) {
  FakePlatform fake;
  auto names = sorted_names(fake, {{"README.TXT", 0},
                                   {"OS2", 0x10},
                                   {"MAKEFILE", 0},
                                   {"CONFIG.SYS", 0x06},
                                   {"B.C", 0},
                                   {"A.C", 0}});
  std::vector<std::string> expected = {"CONFIG  .SYS", ".",          "..",         "OS2",
                                       "MAKEFILE",     "A       .C", "B       .C", "README  .TXT"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(fake.display.teletype_text, "Corvane Program 1.0\n\rSorting...");
}

TEST(ListingOrder, ExtensionKeysAndPaddedNames) {
  FakePlatform fake;
  auto names = sorted_names(
      fake, {{"Y.CPP", 0}, {"X.C", 0}, {"NOEXT", 0}, {"ABC", 0}, {"AB", 0}, {"!DIR", 0x10}});
  // "!" sorts below ".", so !DIR comes before the dot entries. The blanks that pad names and
  // extensions sort below letters, which puts AB before ABC, C before CPP, and files without an
  // extension first.
  std::vector<std::string> expected = {"!DIR", ".",     "..",         "AB",
                                       "ABC",  "NOEXT", "X       .C", "Y       .CPP"};
  EXPECT_EQ(names, expected);
}

TEST(ListingOrder, NothingWrittenWithoutEntries) {
  FakePlatform fake;
  // The tables outlive a test, so entries of an earlier scan have to be cleared.
  entry_table.clear();
  entry_count = 0;
  order_table.clear();
  sort_listing();
  EXPECT_EQ(fake.display.teletype_text, "");
  uint16_t row, col;
  VioGetCurPos(&row, &col);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
}

TEST(ListingOrder, OneEntryKeepsItsPlaceAndShowsTheTitle) {
  FakePlatform fake;
  entry_table.assign(1, DirEntry{CAT_FILE, {"A"}, 0x0B, {"0"}, 0x02, {"x"}});
  entry_count = 1;
  order_table = {0};
  sort_listing();
  EXPECT_EQ(order_table, std::vector<uint32_t>{0});
  EXPECT_EQ(fake.display.teletype_text, "Corvane Program 1.0\n\rSorting...");
}

// The three bubble passes the order is defined by: name, then extension key, then kind, each
// exchanging only neighbours strictly out of order.
std::vector<uint32_t> three_passes(uint32_t count) {
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  auto bubble = [&](auto out_of_order) {
    // Runs until a pass makes no exchange. With a comparison that is not strict, equal neighbours
    // would be exchanged for ever.
    for (bool swapped = true; swapped;) {
      swapped = false;
      // Written as i + 1 < count because count - 1 would wrap round for an empty table.
      for (uint32_t i = 0; i + 1 < count; ++i)
        if (out_of_order(entry_table[order[i]], entry_table[order[i + 1]])) {
          std::swap(order[i], order[i + 1]);
          swapped = true;
        }
    }
  };
  auto text_greater = [](const char* a, const char* b) {
    // string_view compares characters as unsigned, so "\x82" sorts after "~" and not before the
    // blank.
    return std::string_view(a).compare(std::string_view(b)) > 0;
  };
  bubble([&](const DirEntry& a, const DirEntry& b) {
    return text_greater(a.name_text.data(), b.name_text.data());
  });
  bubble([&](const DirEntry& a, const DirEntry& b) {
    // Skips the eight name columns and the dot: "A       .C " gives "C ", and a name without an
    // extension gives blanks.
    return text_greater(a.name_text.data() + 9, b.name_text.data() + 9);
  });
  // The most important key goes last: each pass leaves equal neighbours alone, so the name and
  // extension order survives within a kind.
  bubble([](const DirEntry& a, const DirEntry& b) { return b.category < a.category; });
  return order;
}

TEST(ListingOrder, SameAsTheThreePassesOnGeneratedTables) {
  FakePlatform fake;
  // A fixed seed, so that a failing round can be repeated.
  std::mt19937 random(7);
  // Eight names and five different extensions make 40 texts, and the attributes below give three
  // kinds. A table of more than 120 entries therefore has full ties, which show whether the sort
  // keeps the scan order.
  const char* names[] = {"A", "AB", "B", "Z", "!", "~X", "\x82", "AB~1"};
  const char* extensions[] = {"", ".C", ".CPP", ".TXT", ".C", ".\x82"};
  for (int round = 0; round < 20; ++round) {
    std::vector<FakeEntry> entries;
    int count = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) {
      std::string name = names[random() % 8] + std::string(extensions[random() % 6]);
      uint16_t attr = std::array<uint16_t, 5>{0, 0x02, 0x10, 0x12, 0x14}[random() % 5];
      entries.push_back({name, attr, 0});
    }
    // Called for what it leaves in entry_table and order_table; the names it returns could not
    // tell equal entries apart.
    sorted_names(fake, entries);
    EXPECT_EQ(order_table, three_passes(entry_count)) << "round " << round;
  }
}

// Tables of the benchmark's name styles, large enough to be sorted on several threads, and one
// of ties (names alike but for their last character, extensions that are prefixes of others, all
// three kinds): the same order as the three passes, here as three stable sorts.
TEST(ListingOrder, SameAsTheThreePassesOnLargeTables) {
  FakePlatform fake;
  auto table = [](const char* format, uint32_t count, auto attr_of) {
    std::vector<DirEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, format, i % 9973, (i * 7) % 1000);
      std::string text(name);
      size_t dot = text.find('.');
      std::string base = text.substr(0, dot),
                  ext = dot == std::string::npos ? "" : text.substr(dot);
      std::snprintf(entries[i].name_text.data(), entries[i].name_text.size(), "%-8.8s%-3.4s",
                    base.c_str(), ext.c_str());
      entries[i].category = attr_of(i);
    }
    return entries;
  };
  auto one_kind = [](uint32_t) { return CAT_FILE; };
  auto mixed = [](uint32_t i) { return static_cast<uint8_t>(1 + (i * 2654435761u >> 7) % 3); };
  const std::vector<std::vector<DirEntry>> tables = {
      table("F%05u.DAT", 30000, mixed),       table("FILE%04u.TXT", 30000, one_kind),
      table("IMG_%04u.JPG", 30000, one_kind), table("ORGEXA~%u.PNG", 30000, one_kind),
      table("A%u.C%u", 30000, mixed),         table("AB%.0u%u", 30000, mixed),
  };
  for (const std::vector<DirEntry>& entries : tables) {
    entry_table.assign(entries.begin(), entries.end());
    entry_count = static_cast<uint32_t>(entries.size());
    order_table.resize(entry_count);
    std::iota(order_table.begin(), order_table.end(), 0u);
    sort_order_table();
    std::vector<uint32_t> expected(entry_count);
    std::iota(expected.begin(), expected.end(), 0u);
    auto pass = [&](auto key) {
      std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
        return key(entry_table[a]) < key(entry_table[b]);
      });
    };
    pass([](const DirEntry& e) { return std::string_view(e.name_text.data()); });
    pass([](const DirEntry& e) { return std::string_view(e.name_text.data() + 9); });
    pass([](const DirEntry& e) { return e.category; });
    EXPECT_EQ(order_table, expected) << entries[0].name_text.data();
  }
}

}  // namespace
