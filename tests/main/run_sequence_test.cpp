#include "run_sequence.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace {

TEST(RunSequence, RefusesBeforeDrawingAnything) {
  struct Row {
    const char* name;
    std::string argument;
    uint16_t rows;
    const char* message;
  };
  const Row rows[] = {
      {"argument too long", std::string(260, 'A'), 25,
       "corvane: the argument is longer than 259 bytes"},
      {"screen too short", "", 3, "corvane: the screen has 3 rows; it needs at least 4"},
  };
  for (const Row& row : rows) {
    FakePlatform fake;
    fake.display.rows = row.rows;
    fake.system.longest = 259;
    fake.install();
    EXPECT_EQ(run_sequence({row.argument}), EXIT_REFUSED) << row.name;
    EXPECT_EQ(fake.system.messages, std::vector<std::string>{row.message}) << row.name;
    EXPECT_EQ(screen_state().draw_count, 0u) << row.name;
    EXPECT_TRUE(fake.drives.searched.empty()) << row.name;
  }
}

TEST(RunSequence, ArgumentsUpToTheLimitWork) {
  FakePlatform fake;
  // Drives are indexed by number, counted from A: as 1, so 3 is C:. The directory has to exist,
  // because a missing one would give EXIT_REFUSED however short the argument was.
  fake.drives.drives[3].directory({std::string(250, 'A')});
  // This is 1 + 250 + 4 = 255 characters, and 257 with the drive in front, so both length checks
  // let it through.
  std::string argument = "\\" + std::string(250, 'A') + "\\*.*";
  EXPECT_EQ(run_sequence({argument}), EXIT_LISTED);
  EXPECT_EQ(fake.drives.searched, std::vector<std::string>{"C:" + argument});
}

// The limit is the argument's alone: a relative argument of the host's longest path, in a
// current directory, makes a longer specification, listed, its start and end in the header.
TEST(RunSequence, ASpecificationLongerThanTheLimitIsListed) {
  FakePlatform fake;
  fake.system.longest = 259;
  fake.drives.drives[3].current = {"OS2"};
  std::string outer(200, 'A'), inner(58, 'B');
  fake.drives.drives[3].directory({"OS2", outer, inner}).children.emplace_back("X.TXT");
  EXPECT_EQ(run_sequence({outer + "/" + inner}), EXIT_LISTED);
  EXPECT_TRUE(fake.system.messages.empty());
  EXPECT_EQ(fake.text()[0].substr(0, 63), "C:A..." + std::string(53, 'B') + "\\*.*");
  EXPECT_NE(fake.text()[1].find("X       .TXT"), std::string::npos) << fake.text()[1];
}

TEST(RunSequence, OnlyTheFirstArgumentCountsAndTheRestAreMentionedAfterTheListing) {
  FakePlatform fake;
  fake.drives.drives[3].directory({"A"});
  EXPECT_EQ(run_program({"a", "b", "c"}), EXIT_LISTED);
  // The search keeps the letters as typed, though the directory is named "A". Because "a" names a
  // directory, "\*.*" is added to list what is in it.
  EXPECT_EQ(fake.drives.searched, std::vector<std::string>{"C:a\\*.*"});
  EXPECT_EQ(fake.system.messages,
            std::vector<std::string>{"corvane: 2 further arguments ignored (quote a pattern to "
                                     "pass it whole: corvane '*.H')"});
  // A new fake starts with no messages, which matters because the whole list is compared. This run
  // covers the singular wording, and shows that --help after a name is counted as an ignored
  // argument and not obeyed.
  FakePlatform one;
  one.drives.drives[3].directory({"A"});
  EXPECT_EQ(run_program({"a", "--help"}), EXIT_LISTED);
  EXPECT_EQ(one.system.messages,
            std::vector<std::string>{"corvane: 1 further argument ignored (quote a pattern to "
                                     "pass it whole: corvane '*.H')"});
}

TEST(RunSequence, OptionsComeBeforeTheName) {
  struct Row {
    std::vector<std::string> arguments;
    ExitStatus status;
    const char* teletype_start;  // what the text written starts with, or "" for a listing
    std::vector<std::string> searched;
    std::vector<std::string> messages;
  };
  const Row rows[] = {
      {{"--help"}, EXIT_LISTED, "Usage: corvane [OPTION] [ARGUMENT]\n\r", {}, {}},
      {{"-h", "x"}, EXIT_LISTED, "Usage: corvane", {}, {}},
      {{"--version"}, EXIT_LISTED, "corvane 1.1.0\n\r", {}, {}},
      {{"--frobnicate"},
       EXIT_REFUSED,
       "",
       {},
       {"corvane: unknown option '--frobnicate' (try --help; write -- before a name that "
        "starts with -)"}},
      {{"--", "--help"},
       EXIT_REFUSED,
       "",
       {"C:--help\\*.*"},
       {"corvane: C:\\--HELP\\: no such directory"}},
      {{"--"}, EXIT_LISTED, "", {"C:*.*"}, {}},
      // A short option it does not know (a habit from other listers) is refused as a long one.
      {{"-l"},
       EXIT_REFUSED,
       "",
       {},
       {"corvane: unknown option '-l' (try --help; write -- before a name that starts with -)"}},
      {{"-notes", "x"},
       EXIT_REFUSED,
       "",
       {},
       {"corvane: unknown option '-notes' (try --help; write -- before a name that starts with "
        "-)"}},
      {{"--", "-notes"},
       EXIT_REFUSED,
       "",
       {"C:-notes\\*.*"},
       {"corvane: C:\\-NOTES\\: no such directory"}},
      {{"-"}, EXIT_REFUSED, "", {"C:-\\*.*"}, {"corvane: C:\\-\\: no such directory"}},
  };
  for (const Row& row : rows) {
    FakePlatform fake;
    EXPECT_EQ(run_program(row.arguments), row.status) << row.arguments[0];
    EXPECT_TRUE(fake.display.teletype_text.starts_with(row.teletype_start)) << row.arguments[0];
    EXPECT_EQ(fake.drives.searched, row.searched) << row.arguments[0];
    EXPECT_EQ(fake.system.messages, row.messages) << row.arguments[0];
    if (row.searched.empty()) {
      EXPECT_EQ(screen_state().draw_count, 0u) << row.arguments[0];
    }
  }
}

TEST(RunSequence, HelpAndHintsInTheWaysOfTheUsersShell) {
  // Where the hosts agree, the same words: a write that fails is a failure too.
  const std::string FULL_DISK =
      "could not be reached or read, or the\n\routput could not be written (a full disk).\n\r";
  struct Row {
    ShellConvention shell;
    std::vector<std::string> in_help;
    std::vector<std::string> not_in_help;
    std::string hint;
  };
  const Row rows[] = {
      {ShellConvention::posix,
       {"corvane 'My Projects'", "corvane /usr/lib", "corvane '*.TXT'", "TERM dumb or unset",
        "  -h, --help", "Ctrl+C ends the program.", FULL_DISK},
       {"/?", "-?", "Ctrl+Break"},
       "corvane: 1 further argument ignored (quote a pattern to pass it whole: corvane '*.H')"},
      // cmd takes 'My Documents' as two arguments, 'My and Documents', and passes a pattern on
      // as typed, quotes and all, so that *.txt *.md are two arguments, not a name with spaces.
      // A console has no TERM, and a reader of a pipe that stops reading ends the listing as
      // Escape does.
      {ShellConvention::windows,
       {"corvane \"My Documents\"", "corvane C:\\Windows ",
        "corvane D: ", "corvane C:\\Windows\\*.EXE", "no quotes", "  /?, -?, -h, --help", "CR LF",
        "1 after Escape or when the program", "Ctrl+C or Ctrl+Break ends", FULL_DISK},
       {"'", "TERM", "terminal"},
       "corvane: 1 further argument ignored (corvane lists one name or pattern; quote a name "
       "with spaces: corvane \"My Documents\")"},
  };
  for (const Row& row : rows) {
    FakePlatform fake;
    fake.system.shell = row.shell;
    EXPECT_EQ(run_program({"--help"}), EXIT_LISTED);
    const std::string& help = fake.display.teletype_text;
    for (const std::string& text : row.in_help)
      EXPECT_NE(help.find(text), std::string::npos) << text << "\n" << help;
    for (const std::string& text : row.not_in_help)
      EXPECT_EQ(help.find(text), std::string::npos) << text << "\n" << help;
    for (size_t start = 0; start < help.size();) {
      size_t end = help.find("\n\r", start);
      if (end == std::string::npos) end = help.size();
      EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
      start = end + 2;
    }
    FakePlatform split;
    split.system.shell = row.shell;
    split.drives.drives[3].directory({"MY"});
    EXPECT_EQ(run_program({"My", "Documents"}), EXIT_LISTED);
    EXPECT_EQ(split.system.messages, std::vector<std::string>{row.hint});
  }
}

TEST(RunSequence, WindowsUsersAskForHelpWithSlashQuestionMark) {
  // Alone, as the only argument, on Windows; no Windows name holds '?'. Elsewhere, and beside
  // another argument, "/?" is a name and "-?" an option no one knows.
  enum class Outcome { help, name, refused };
  struct Row {
    ShellConvention shell;
    std::vector<std::string> arguments;
    Outcome outcome;
  };
  const Row rows[] = {
      {ShellConvention::windows, {"/?"}, Outcome::help},
      {ShellConvention::windows, {"-?"}, Outcome::help},
      {ShellConvention::windows, {"/?", "x"}, Outcome::name},
      {ShellConvention::windows, {"x", "/?"}, Outcome::name},
      {ShellConvention::posix, {"-?"}, Outcome::refused},
      {ShellConvention::posix, {"/?"}, Outcome::name},
  };
  for (const Row& row : rows) {
    FakePlatform fake;
    fake.system.shell = row.shell;
    ExitStatus status = run_program(row.arguments);
    const bool help = fake.display.teletype_text.starts_with("Usage: corvane");
    EXPECT_EQ(help, row.outcome == Outcome::help)
        << row.arguments[0] << " " << row.arguments.size();
    EXPECT_EQ(fake.drives.searched.size(), row.outcome == Outcome::name ? 1u : 0u)
        << row.arguments[0];
    if (row.outcome == Outcome::help) {
      EXPECT_EQ(status, EXIT_LISTED);
      EXPECT_TRUE(fake.system.messages.empty());
    }
    if (row.outcome == Outcome::refused) {
      EXPECT_EQ(status, EXIT_REFUSED);
    }
  }
}

TEST(RunSequence, SwitchesOfCmdsCommandsAreRefusedOnWindows) {
  // dir's habits, /p and /ad, as the name to list: refused before anything is drawn, with the
  // way to help and to a folder of that name. Elsewhere /p is a path; after --, a name.
  struct Row {
    ShellConvention shell;
    std::vector<std::string> arguments;
    ExitStatus status;
    std::vector<std::string> searched;
    std::vector<std::string> messages;
  };
  const std::string P =
      "corvane: unknown switch '/p' (corvane takes no switches; /? gives its "
      "help; \\p names a folder)";
  const Row rows[] = {
      {ShellConvention::windows, {"/p"}, EXIT_REFUSED, {}, {P}},
      {ShellConvention::windows, {"/p", "C:\\"}, EXIT_REFUSED, {}, {P}},
      {ShellConvention::windows,
       {"/AD"},
       EXIT_REFUSED,
       {},
       {"corvane: unknown switch '/AD' (corvane takes no switches; /? gives its help; \\AD "
        "names a folder)"}},
      {ShellConvention::windows, {"/"}, EXIT_LISTED, {"C:/*.*"}, {}},
      {ShellConvention::windows,
       {"/abc"},
       EXIT_REFUSED,
       {"C:/abc\\*.*"},
       {"corvane: C:\\ABC\\: no such directory"}},
      {ShellConvention::windows,
       {"/a1"},
       EXIT_REFUSED,
       {"C:/a1\\*.*"},
       {"corvane: C:\\A1\\: no such directory"}},
      {ShellConvention::windows,
       {"--", "/p"},
       EXIT_REFUSED,
       {"C:/p\\*.*"},
       {"corvane: C:\\P\\: no such directory"}},
      // The switch after the name: the name is listed, and the line about what was ignored says
      // why.
      {ShellConvention::windows,
       {"C:\\", "/s"},
       EXIT_LISTED,
       {"C:\\*.*"},
       {"corvane: 1 further argument ignored (corvane takes no switches; /? gives its help)"}},
      {ShellConvention::windows,
       {"C:\\", "*.txt", "/w"},
       EXIT_LISTED,
       {"C:\\*.*"},
       {"corvane: 2 further arguments ignored (corvane takes no switches; /? gives its help)"}},
      {ShellConvention::posix,
       {"/p"},
       EXIT_REFUSED,
       {"C:/p\\*.*"},
       {"corvane: C:\\P\\: no such directory"}},
      {ShellConvention::posix,
       {"/", "/s"},
       EXIT_LISTED,
       {"C:/*.*"},
       {"corvane: 1 further argument ignored (quote a pattern to pass it whole: corvane '*.H')"}},
  };
  for (const Row& row : rows) {
    FakePlatform fake;
    fake.system.shell = row.shell;
    SCOPED_TRACE(row.arguments.back());
    EXPECT_EQ(run_program(row.arguments), row.status);
    EXPECT_EQ(fake.drives.searched, row.searched);
    EXPECT_EQ(fake.system.messages, row.messages);
    if (row.searched.empty()) {
      EXPECT_EQ(screen_state().draw_count, 0u);
    }
  }
}

TEST(RunSequence, ACurrentDirectoryOnNoDriveIsRefusedUnlessTheArgumentNamesOne) {
  // Windows answers drive 0 when the working directory is a network path (\\server\share),
  // which PowerShell allows: the search specification would start with "@:".
  for (const char* argument : {"", "SUB", "\\SUB", "*.TXT"}) {
    // None of the four arguments names a drive. Even "\SUB", which starts at a root, needs the
    // current drive to say which root.
    FakePlatform fake;
    fake.drives.current_drive_number = 0;
    EXPECT_EQ(run_sequence(argument), EXIT_REFUSED) << argument;
    EXPECT_TRUE(fake.drives.searched.empty()) << argument;
    EXPECT_EQ(fake.system.messages,
              std::vector<std::string>{
                  "corvane: the current directory is on no drive (a network path): name a drive "
                  "and directory (C:\\...), or map the share to a drive letter"})
        << argument;
    EXPECT_EQ(screen_state().draw_count, 0u) << argument;
  }
  // With C: in the argument the current drive number is not needed, so the same setting of 0 no
  // longer leads to a refusal.
  FakePlatform named;
  named.drives.current_drive_number = 0;
  named.drives.drives[3].directory({"SUB"});
  EXPECT_EQ(run_sequence("C:\\SUB"), EXIT_LISTED);
  EXPECT_EQ(named.drives.searched, std::vector<std::string>{"C:\\SUB\\*.*"});
  EXPECT_TRUE(named.system.messages.empty());
}

TEST(RunSequence, NarrowScreenBecomesEightyColumns) {
  FakePlatform fake;
  fake.display.cols = 40;
  fake.install();
  EXPECT_EQ(run_sequence({}), EXIT_LISTED);
  EXPECT_EQ(screen_state().cols, 80);
}

TEST(RunSequence, UnreadableDirectoryIsReportedAfterTheListing) {
  FakePlatform fake;
  fake.drives.drives[3].failure = Failure{ERROR_ACCESS_DENIED};
  EXPECT_EQ(run_sequence({"\\SECRET"}), EXIT_REFUSED);
  EXPECT_EQ(fake.system.messages,
            std::vector<std::string>{"corvane: cannot read C:\\SECRET\\: Permission denied"});
  EXPECT_EQ(fake.text()[1].substr(0, 11), "Bytes Used:");
  // Named as the header shows it, whichever separator was typed.
  FakePlatform typed;
  typed.drives.drives[3].failure = Failure{ERROR_ACCESS_DENIED};
  EXPECT_EQ(run_sequence("c:/secret/"), EXIT_REFUSED);
  EXPECT_EQ(typed.system.messages,
            std::vector<std::string>{"corvane: cannot read C:\\SECRET\\: Permission denied"});
}

TEST(RunSequence, WhatIsNotThereIsAnEmptyListingAndAFailureButNoMatchIsAnAnswer) {
  // A null message marks the case that succeeds: the directory is there and merely holds no match.
  // In "\ETC\PASSWD\" the closing separator asks for a directory where there is a file, which
  // gives a different message from a missing name.
  const std::pair<const char*, const char*> rows[] = {
      {"\\NOSUCH", "corvane: C:\\NOSUCH\\: no such directory"},
      {"/etc/nonexistent", "corvane: C:\\ETC\\NONEXISTENT\\: no such directory"},
      {"Q:\\", "corvane: drive Q: does not exist"},
      {"1:", "corvane: drive 1: does not exist"},
      {"\\ETC\\PASSWD\\", "corvane: cannot read C:\\ETC\\PASSWD\\: Not a directory"},
      {"*.XYZ", nullptr},
  };
  for (const auto& [argument, message] : rows) {
    FakePlatform fake;
    // ETC exists with PASSWD in it, so "/etc/nonexistent" fails at its last part only, yet the
    // message names the full path.
    fake.drives.drives[3].directory({"ETC"}).children.emplace_back("PASSWD", 0, 10);
    EXPECT_EQ(run_sequence(argument), message ? EXIT_REFUSED : EXIT_LISTED) << argument;
    std::vector<std::string> expected;
    if (message) expected.emplace_back(message);
    EXPECT_EQ(fake.system.messages, expected) << argument;
    // Every stage ran: the header, an empty list and the summary on row 1.
    EXPECT_EQ(fake.text()[1].substr(0, 11), "Bytes Used:") << argument;
  }
}

// A failure no service code names is told in the host's own words, as the drive gave them.
TEST(RunSequence, AFailureOutsideTheCodesKeepsTheHostsWords) {
  FakePlatform fake;
  fake.drives.drives[3].failure = Failure{ERROR_GEN_FAILURE, "openat", "Stale file handle"};
  EXPECT_EQ(run_sequence("c:\\nfs"), EXIT_REFUSED);
  EXPECT_EQ(fake.system.messages,
            std::vector<std::string>{"corvane: cannot read C:\\NFS\\: Stale file handle (openat)"});
  // The words go with that failure only: another of the same code that came without them reads
  // as the code's own text.
  FakePlatform again;
  again.drives.drives[3].failure = Failure{ERROR_GEN_FAILURE};
  EXPECT_EQ(run_sequence("c:\\nfs"), EXIT_REFUSED);
  EXPECT_EQ(again.system.messages,
            std::vector<std::string>{"corvane: cannot read C:\\NFS\\: General failure"});
}

}  // namespace
