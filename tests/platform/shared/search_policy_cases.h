// The search policy's cases, one table for every host: each directory as its host names its
// entries (host text, and the volume's short names where it keeps them), with what a path
// component and a search's final component name in it. The portable test runs them on the
// policy's own values and on the fake drive; Windows' test runs them again on names as its read
// gives them, converted as its drive converts them; the POSIX drive's test on directories it
// makes (those without volume short names, which a POSIX volume keeps none of): a component as
// a directory on the way, and, where it has no dot, as a final component, which names the entry
// itself where that is not a directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct PolicyEntry {
  std::string name;    // host text
  std::string volume;  // the volume's own short name; empty where it keeps none
  bool file = false;   // a file; else a directory
};

struct ComponentCase {
  std::string component;
  std::optional<size_t> entry;  // the entry it names, by position; none
};

struct SearchCase {
  std::string final_component;
  std::vector<std::string> listed;  // the short names listed, "." and ".." first
};

struct PolicyDirectory {
  const char* what;
  std::vector<PolicyEntry> entries;
  std::vector<std::string> short_names;  // by position
  std::vector<ComponentCase> components;
  std::vector<SearchCase> searches;
  // What its user may do in it, as the bits of a mode: 4 read its names, 1 look its entries up.
  // Where that is not both, every search in it and through it fails with "Permission denied"
  // and lists nothing: a case of the walk's, which a drive's test alone runs.
  unsigned access = 05;
};

inline const std::vector<PolicyDirectory>& policy_directories() {
  static const std::vector<PolicyDirectory> directories = {
      {"names of every kind, no volume names",
       {{"README.TXT", ""},
        {"readme.txt", ""},
        {"My Projects", ""},
        {"Makefile", ""},
        {"\u0424\u043e\u0442\u043e", ""},  // Фото
        {"\u65e5\u672c\u8a9e.md", ""},     // 日本語.md
        {"notes for later.markdown", ""}},
       {"README.TXT", "README~1.TXT", "MYPROJ~1", "MAKEFILE", "____~1", "___~1.MD", "NOTESF~1.MAR"},
       {
           {"readme.txt", 1},  // the host name as it is, first
           {"README.TXT", 0},
           {"Readme.Txt", 0},    // in another case: the first in byte order
           {"README~1.TXT", 1},  // a short name
           {"readme~1.txt", 1},  // in any case
           {"my projects", 2},   // a host name in another case
           {"myproj~1", 2},
           {"MAKEFILE", 3},
           {"\u0444\u043e\u0442\u043e", 4},  // фото
           {"____~1", 4},
           {"____", std::nullopt},  // CP437's stand-in names nothing
           {"\u0424\u043e\u0442", std::nullopt},
       },
       {
           {"*.*",
            {".", "..", "README.TXT", "README~1.TXT", "MYPROJ~1", "MAKEFILE", "____~1", "___~1.MD",
             "NOTESF~1.MAR"}},
           {"*.TXT", {"README.TXT", "README~1.TXT"}},
           {"*", {".", "..", "MYPROJ~1", "MAKEFILE", "____~1"}},
           {"\u65e5\u672c\u8a9e.md", {"___~1.MD"}},  // a host name, before a pattern
           {"\u65e5\u672c\u8a9e.MD", {"___~1.MD"}},
           {"NOTES FOR LATER.MARKDOWN", {"NOTESF~1.MAR"}},
           {"\u65e5\u672c.md", {}},  // no host name: a pattern no short name matches
           {"..", {".."}},
       }},
      {"8.3-shaped names beside their other cases, and short names beside case-blind names",
       {{"README.md", ""},
        {"readme.md", ""},
        {"K\u00d6LN", ""},      // KÖLN
        {"k\u00f6ln", ""},      // köln
        {"\u00c9T\u00c9", ""},  // ÉTÉ
        {"\u00e9t\u00e9", ""},  // été
        {"CAF\u00c9.TXT", ""},
        {"caf\u00e9.txt", ""},
        {"nul.txt", ""},
        {"Makefile.am", ""},
        {"a.c", ""},
        {"A.C", ""},
        {"K\u00d6LN.TXT", ""},  // KÖLN.TXT
        {"k\u00f6ln.txt", ""}},
       // CP437: 0x99 Ö, 0x94 ö, 0x90 É, 0x82 é.
       {"README.MD", "README~1.MD", "K\x99LN", "K\x94LN", "\x90T\x90", "\x82T\x82", "CAF\x90.TXT",
        "CAF\x82.TXT", "NUL~1.TXT", "MAKEFILE.AM", "A~1.C", "A.C", "K\x99LN.TXT", "K\x94LN.TXT"},
       {
           {"K\u00f6LN", 3},      // KöLN, köln's short name, though KÖLN comes first in any case
           {"K\u00f6ln", 3},      // Köln: the same short name, its ASCII letters in any case
           {"K\u00d6LN", 2},      // KÖLN as it is
           {"k\u00d6ln", 2},      // kÖln: KÖLN's short name
           {"\u00e9T\u00e9", 5},  // éTé, été's short name
           {"\u00c9t\u00c9", 4},  // ÉtÉ, ÉTÉ's
           {"README.MD", 0},
       },
       {
           // A host name first, whatever its shape; without regard to case, the first in byte
           // order; only then an 8+3 pattern on the short names.
           {"readme.md", {"README~1.MD"}},
           {"README.md", {"README.MD"}},
           {"README.MD", {"README.MD"}},
           {"README~1.MD", {"README~1.MD"}},
           {"caf\u00e9.txt", {"CAF\x82.TXT"}},
           {"CAF\u00c9.TXT", {"CAF\x90.TXT"}},
           {"nul.txt", {"NUL~1.TXT"}},
           {"NUL.TXT", {"NUL~1.TXT"}},
           {"a.c", {"A~1.C"}},
           {"A.C", {"A.C"}},
           {"makefile.am", {"MAKEFILE.AM"}},
           {"*.MD", {"README.MD", "README~1.MD"}},
           // With a dot as without: the short name the listing shows before a host name without
           // regard to case.
           {"K\u00f6LN.TXT", {"K\x94LN.TXT"}},  // KöLN.TXT, köln.txt's, beside KÖLN.TXT
           {"K\u00f6ln.txt", {"K\x94LN.TXT"}},  // Köln.txt
           {"k\u00d6ln.txt", {"K\x99LN.TXT"}},  // kÖln.txt, KÖLN.TXT's
           {"K\u00d6LN.TXT", {"K\x99LN.TXT"}},
       }},
      {"a volume that gave two entries one short name",
       {{"project folder 1923", "PROJ~01D"},
        {"project folder 1083", "PROJ~01D"},
        {"ABC~1", ""},
        {"A B C", "ABC~1"}},
       {"PROJEC~1", "PROJ~01D", "ABC~1", "ABC~2"},
       {
           {"PROJ~01D", 1},  // the first in byte order keeps it
           {"proj~01d", 1},
           {"PROJEC~1", 0},  // the other is listed under an alias, and found by it
           {"ABC~1", 2},     // an entry whose host name is the short name keeps it
           {"ABC~2", 3},
           {"a b c", 3},
       },
       {
           {"PROJ*.*", {"PROJEC~1", "PROJ~01D"}},
           {"ABC~?", {"ABC~1", "ABC~2"}},
       }},
      {"a volume's short names beside long names that fit 8.3 once upper-cased",
       {{"nul.txt", "NUL~1.TXT"},
        {"aux.c", "AUX~1.C"},
        {"caf\u00e9.txt", "CAF_~CRT.TXT"},
        {"Readme.txt", ""},
        {"README.TXT", ""},
        {"readme.txt", ""}},
       {"NUL~1.TXT", "AUX~1.C", "CAF_~CRT.TXT", "README~1.TXT", "README.TXT", "README~2.TXT"},
       {
           {"nul~1.txt", 0},
           {"CAF_~CRT.TXT", 2},
           {"readme.txt", 5},
       },
       {
           // The long name first, though the volume lists it by another short name.
           {"nul.txt", {"NUL~1.TXT"}},
           {"aux.c", {"AUX~1.C"}},
           {"caf\u00e9.txt", {"CAF_~CRT.TXT"}},
           {"readme.txt", {"README~2.TXT"}},
           {"Readme.txt", {"README~1.TXT"}},
           {"README.TXT", {"README.TXT"}},
           {"*.TXT", {"NUL~1.TXT", "CAF_~CRT.TXT", "README~1.TXT", "README.TXT", "README~2.TXT"}},
       }},
      {"files without an extension beside directories",
       {{"LICENSE", "", true},
        {"Makefile", "", true},
        {"run", "", true},
        {"src", ""},
        {"hosts", "", true},
        {"Docs", ""}},
       {"LICENSE", "MAKEFILE", "RUN", "SRC", "HOSTS", "DOCS"},
       {
           // Without a dot, a file is that file where it comes last, and no directory on the way.
           {"LICENSE", 0},
           {"license", 0},
           {"Makefile", 1},
           {"MAKEFILE", 1},
           {"run", 2},
           {"RUN", 2},
           {"src", 3},
           {"hosts", 4},
           {"docs", 5},
           {"README", std::nullopt},  // a directory that is not there
       },
       {
           {"*", {".", "..", "LICENSE", "MAKEFILE", "RUN", "SRC", "HOSTS", "DOCS"}},
           {"LICENSE.", {"LICENSE"}},
       }},
      {"a directory that cannot be entered (mode 000, or another user's 700)",
       {{"inside.txt", "", true}, {"inner", ""}},
       {"INSIDE.TXT", "INNER"},
       {{"inner", 1}, {"inside", std::nullopt}, {"INSIDE~1", std::nullopt}},
       {{"inside.txt", {}}, {"absent.txt", {}}, {"INSIDE~1.TXT", {}}, {"*.*", {}}},
       00},
      {"a directory whose names can be read and its entries not looked up (mode 0444 or 0600)",
       {{"inside.txt", "", true}, {"inner", ""}},
       {"INSIDE.TXT", "INNER"},
       {{"inner", 1}, {"INNER", 1}, {"inside", std::nullopt}},
       {{"inside.txt", {}}, {"absent.txt", {}}, {"INSIDE.TXT", {}}, {"*.*", {}}, {"*.TXT", {}}},
       04},
  };
  return directories;
}
