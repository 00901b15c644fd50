#include "short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "byte_order.h"

namespace {

std::vector<std::string> shorts_of(const std::vector<std::string>& names) {
  NameBlock block;
  for (const std::string& name : names) block.add(name);
  std::vector<std::string> out;
  for (const ShortName& s : assign_short_names(block)) out.emplace_back(s.view());
  return out;
}

TEST(ShortNames, AssignsTheTable) {
  struct Row {
    std::vector<std::string> names;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {{"Makefile"}, {"MAKEFILE"}},
      {{"readme.txt", "README.TXT"}, {"README~1.TXT", "README.TXT"}},
      {{".bashrc"}, {"BASHRC~1"}},
      {{"My Projects"}, {"MYPROJ~1"}},
      {{"config.json"}, {"CONFIG~1.JSO"}},
      {{"foo.tar.gz"}, {"FOOTAR~1.GZ"}},
      {{".", ".."}, {".", ".."}},
      {{"con", "CON.TXT", "lpt1", "com0"}, {"CON~1", "CON~1.TXT", "LPT1~1", "COM0"}},
      {{"a+b", "x[1]", "semi;colon", "sp ace"}, {"A_B~1", "X_1_~1", "SEMI_C~1", "SPACE~1"}},
      {{"...", ". .", "  "}, {"_~3", "_~2", "_~1"}},
      {{"caf\xc3\xa9.txt"}, {"CAF\x82.TXT"}},
      {{"\xe2\x82\xac.txt"}, {"_~1.TXT"}},
      {{"bad\xff"}, {"BAD_~1"}},
      {{"trailing."}, {"TRAILI~1"}},
      {{"ABCDEFGHI", "ABCDEF~1"}, {"ABCDEF~2", "ABCDEF~1"}},
  };
  for (const Row& row : rows) EXPECT_EQ(shorts_of(row.names), row.expected) << row.names[0];
}

// The 8.3 rule counts CP437 characters: a name of at most 12 of them keeps its upper-cased form
// however many UTF-8 bytes it takes. (CP437 in octal: \341 is ß, \224 ö, \354 ∞.)
TEST(ShortNames, MeasuresCp437CharactersNotBytes) {
  struct Row {
    const char* name;
    const char* expected;
  };
  const Row rows[] = {
      {"Straße12.txt", "STRA\341E12.TXT"},
      {"Köln2024.txt", "K\224LN2024.TXT"},
      {"a∞b∞c∞d∞.txt", "A\354B\354C\354D\354.TXT"},
      {"∞∞∞∞∞", "\354\354\354\354\354"},
      {"∞∞∞∞∞∞∞∞.txt", "\354\354\354\354\354\354\354\354.TXT"},
      {"Straße123.txt", "STRA\341E~1.TXT"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(shorts_of({row.name}), std::vector<std::string>{row.expected}) << row.name;
}

TEST(ShortNames, TenthAliasTakesTwoDigits) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("longfilename" + std::to_string(i) + ".txt");
  std::vector<std::string> shorts = shorts_of(names);
  EXPECT_EQ(shorts[0], "LONGFI~1.TXT");
  EXPECT_EQ(shorts[8], "LONGFI~9.TXT");
  EXPECT_EQ(shorts[9], "LONGF~10.TXT");
}

// Many names on one alias basis: every short name unique, valid and independent of the order
// the directory gives the names in.
TEST(ShortNames, ManyNamesShareOneBasis) {
  std::vector<std::string> names;
  for (int i = 0; i < 12000; ++i) names.push_back("same basis " + std::to_string(i) + ".data");
  std::vector<std::string> shorts = shorts_of(names);
  std::set<std::string> unique(shorts.begin(), shorts.end());
  EXPECT_EQ(unique.size(), names.size());
  for (const std::string& s : shorts) EXPECT_TRUE(is_valid_short_name(s)) << s;

  std::vector<std::string> reversed(names.rbegin(), names.rend());
  std::vector<std::string> again = shorts_of(reversed);
  std::reverse(again.begin(), again.end());
  EXPECT_EQ(again, shorts);
}

// The rules stated plainly, for names of letters, digits, "_", "~" and at most one dot, whose
// alias key is simply the upper-cased name cut to 6 characters and its extension cut to 3: every
// alias tries the numbers from its key's last one up, one by one.
std::vector<std::string> reference_shorts(const std::vector<std::string>& names) {
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
  std::vector<std::string> out(names.size());
  std::set<std::string> claimed;
  std::vector<size_t> need_alias;
  for (size_t i : order) {
    std::string candidate = upper(names[i]);
    if (is_valid_short_name(candidate) && claimed.insert(candidate).second)
      out[i] = candidate;
    else
      need_alias.push_back(i);
  }
  std::map<std::string, unsigned> next;
  for (size_t i : need_alias) {
    std::string name = upper(names[i]);
    size_t dot = name.find('.');
    std::string basis = name.substr(0, std::min<size_t>(dot, 6));
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1, 3);
    unsigned& number = next[basis + "." + ext];
    std::string alias;
    do {
      std::string digits = std::to_string(++number);
      alias = basis.substr(0, 7 - digits.size()) + "~" + digits + (ext.empty() ? "" : "." + ext);
    } while (!claimed.insert(alias).second);
    out[i] = alias;
  }
  return out;
}

// Random names that collide every way there is: in upper case, on alias keys, with aliases
// that other names already hold, and between keys whose bases meet once the number needs two
// digits. Both the small lists that one thread handles and the large ones shared out.
TEST(ShortNames, AgreeWithThePlainRules) {
  for (size_t count : {300, 20000}) {
    std::mt19937 random(static_cast<unsigned>(count));
    auto pick = [&](std::string_view from, size_t min, size_t max) {
      std::string s(std::uniform_int_distribution<size_t>(min, max)(random), ' ');
      for (char& c : s) c = from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
      return s;
    };
    std::set<std::string> unique;
    while (unique.size() < count) {
      std::string name = pick("aAbB1~", 1, 11);
      if (random() % 2) name += "." + pick("tTx", 1, 4);
      unique.insert(name);
    }
    std::vector<std::string> names(unique.begin(), unique.end());
    std::shuffle(names.begin(), names.end(), random);
    EXPECT_EQ(shorts_of(names), reference_shorts(names)) << count;
  }
}

std::vector<std::string> numbered(const char* format, int first, int last) {
  std::vector<std::string> out;
  char name[64];
  for (int i = first; i < last; ++i) {
    std::snprintf(name, sizeof name, format, i);
    out.emplace_back(name);
  }
  return out;
}

// The name sets of counters and cameras, where many alias keys (FILE10 to FILE29, IMG_00 to
// IMG_02, ABCDEA to ABCDEZ) meet on the same visible prefixes once their numbers grow (FILE1~NN,
// FIL~NNNN, IMG_~NNN, ABCDE~NN), and 8.3 names that read like aliases hold numbers first. Shuffled,
// as a hash-ordered directory gives them.
TEST(ShortNames, AgreeWithThePlainRulesWhereKeysMeet) {
  std::vector<std::string> held = {"FILE1~1.TXT",  "FILE1~15.TXT", "fil~1234.txt", "FI~12345.TXT",
                                   "FILE~100.TXT", "IMG_00~1.JPG", "IMG_0~10.JPG", "img_~100.jpg",
                                   "IMG~5000.JPG", "ABCDE~12.TXT", "abcde~13.txt", "ABCD~100.TEX",
                                   "FILE1~01.TXT", "FILE1~0.TXT",  "~1.TXT"};
  std::vector<std::string> letters;
  for (char c = 'a'; c <= 'z'; ++c)
    for (const char* format : {"abcde%c%%03d.txt", "abcde%c%%03d.text"}) {
      char with_letter[32];
      std::snprintf(with_letter, sizeof with_letter, format, c);
      for (std::string& name : numbered(with_letter, 0, 40)) letters.push_back(name);
    }
  const std::vector<std::vector<std::string>> sets = {
      numbered("FILE%05d.TXT", 10000, 30000),
      numbered("FILE%04d.TXT", 0, 30000),
      numbered("IMG_%06d.JPG", 0, 30000),
      letters,
  };
  for (std::vector<std::string> names : sets) {
    std::string first = names.front();
    names.insert(names.end(), held.begin(), held.end());
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    EXPECT_EQ(shorts_of(names), reference_shorts(names)) << first;
  }
}

// Names in the shapes the benchmark trees have them, and ties the keys must see past: names that
// are prefixes of others, names alike for 12, 24 and more bytes, bytes past 0x7F, and equal
// names (by position).
std::vector<std::vector<std::string>> name_styles() {
  std::vector<std::vector<std::string>> styles = {
      numbered("f%07d.dat", 0, 3000),
      numbered("A Long File Name %d.text", 0, 3000),
      numbered("FILE%04d.TXT", 0, 3000),
      numbered("IMG_%06d.JPG", 0, 3000),
      numbered("org.example.viewer.cache.thumbnails.large.entry-%07d.png", 0, 9000),
      numbered("Holidays in Lisbon: the beach, photo %07d.jpeg", 0, 3000),
      numbered("\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe %d.jpg", 0, 3000),
      numbered("libabsl_flags_parse.so.20220623.0.0.%d", 0, 3000),
      {"a",
       "ab",
       "abc",
       "abcdefghijkl",
       "abcdefghijklm",
       "abcdefghijk",
       "abcdefghijkl.x",
       "abcdefghijklmnopqrstuvwx",
       "abcdefghijklmnopqrstuvwxy",
       "abcdefghijklmnopqrstuvw",
       "\xff",
       "\xfe\xff",
       "\x80"
       "a",
       "a\x80",
       "~",
       "same",
       "same",
       "same",
       "Same",
       "b"},
  };
  // All alike for 30 bytes and more, the shortest of them the prefix itself, some twice.
  std::vector<std::string> alike = numbered("the same thirty bytes, and then%d", 0, 3000);
  for (const char* name :
       {"the same thirty bytes, and then", "the same thirty bytes, and then",
        "the same thirty bytes, and then7", "the same thirty bytes, and then\x80"})
    alike.emplace_back(name);
  styles.push_back(alike);
  std::vector<std::string> all;
  for (const auto& style : styles) all.insert(all.end(), style.begin(), style.end());
  styles.push_back(all);
  return styles;
}

// The positions of names in byte order, equal names by position, in one part and, for the
// larger lists, in parts sorted on several threads and merged.
TEST(ShortNames, ByteOrderIsPlainByteOrder) {
  for (std::vector<std::string> names : name_styles()) {
    std::shuffle(names.begin(), names.end(), std::mt19937(3));
    NameBlock block;
    for (const std::string& name : names) block.add(name);
    std::vector<uint32_t> expected(names.size());
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });
    EXPECT_EQ(short_names_detail::byte_order(block), expected) << names.front();
  }
}

TEST(ShortNames, Validity) {
  EXPECT_TRUE(is_valid_short_name("A"));
  EXPECT_TRUE(is_valid_short_name("ABCDEFGH.IJK"));
  EXPECT_TRUE(is_valid_short_name("!#$%&'()"));
  EXPECT_TRUE(is_valid_short_name("\x80\xff"));
  EXPECT_FALSE(is_valid_short_name(""));
  EXPECT_FALSE(is_valid_short_name("ABCDEFGHI"));
  EXPECT_FALSE(is_valid_short_name("A.BCDE"));
  EXPECT_FALSE(is_valid_short_name("A."));
  EXPECT_FALSE(is_valid_short_name(".A"));
  EXPECT_FALSE(is_valid_short_name("a"));
  EXPECT_FALSE(is_valid_short_name("A B"));
  EXPECT_FALSE(is_valid_short_name("A.B.C"));
  EXPECT_FALSE(is_valid_short_name("A+B"));
}

// A name keeps its own form, upper-cased, exactly where that form is a valid 8.3 name other than
// a device's: names of every length around 8.3's, with dots anywhere, blanks, characters of two
// bytes in CP437 and beyond it.
TEST(ShortNames, KeepOwnFormWhereValid) {
  const std::vector<std::string> pieces = {"a", "B", "1",        "~",       ".",
                                           " ", "+", "\xc3\xa9", "\xd0\x96"};
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string name;
    for (size_t n = random() % 15; n > 0; --n) name += pieces[random() % pieces.size()];
    if (name.empty() || name == "." || name == "..") continue;
    std::string form = short_form(name);
    bool keeps = is_valid_short_name(form) && !is_device_name(form);
    EXPECT_EQ(short_name_alone(name).view() == form, keeps) << name;
  }
}

}  // namespace
