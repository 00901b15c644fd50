// In-memory backends for tests: a screen whose cells a test reads, scripted keys, a file system
// with several drives under the drive services every host uses, a set clock and memory figure.
// Each records what was asked of it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends.h"
#include "cp437.h"
#include "host_tree.h"
#include "services.h"
#include "tree_drives.h"

class FakeDisplay : public Display {
 public:
  uint16_t rows = 25;
  uint16_t cols = 80;
  std::string teletype_text;            // everything written by teletype, in order
  std::vector<ShowReason> shows;        // every request to show the screen
  std::vector<std::vector<Cell>> seen;  // the screen's cells at each key wait

  void initial_size(uint16_t* r, uint16_t* c) override {
    *r = rows;
    *c = cols;
  }
  void teletype(std::string_view text, const ScreenState&) override { teletype_text += text; }
  void show(const ScreenState& screen, ShowReason reason) override {
    shows.push_back(reason);
    if (reason == ShowReason::key_wait) seen.push_back(screen.cells);
  }
};

class FakeKeyboard : public Keyboard {
 public:
  std::vector<KBDKEYINFO> script;  // the keys to give, in order; then no input
  size_t calls = 0;

  uint16_t char_in(KBDKEYINFO* key) override {
    if (calls >= script.size()) {
      ++calls;
      return ERROR_KBD_NO_INPUT;
    }
    *key = script[calls++];
    return NO_ERROR;
  }
};

// One entry of a fake directory. name is its 8.3 name, as a volume that keeps short names keeps
// it; host_name, when set, the longer name it has on its host (else it is name itself), which
// a search or a path may name it by.
struct FakeEntry {
  FakeEntry() = default;
  FakeEntry(std::string entry_name, uint16_t attributes = 0, uint64_t bytes = 0)
      : name(std::move(entry_name)), attr(attributes), size(bytes) {}

  std::string name;
  std::string host_name;
  uint16_t attr = 0;
  uint64_t size = 0;
  FDATE date = (9 << 9) | (3 << 5) | 7;  // 7 March 1989
  FTIME time = (13 << 11) | (7 << 5);    // 13:07
  std::vector<FakeEntry> children;       // a directory's entries, in directory order
  // What the program's user may do in a directory, as the bits of a mode: 4 read its names, 1
  // look its entries up (a lookup elsewhere fails with ERROR_ACCESS_DENIED, and an entry's facts
  // cannot be read).
  unsigned access = 05;
};

struct FakeDrive {
  FakeEntry root{"", FILE_DIRECTORY};
  std::vector<std::string> current;  // the current directory's components, by name
  DriveSpace space;
  Failure failure;  // what a read of any directory of this drive fails with
  // Whether its volume keeps short names (each entry's name); where it does not, the listing
  // gives them by the alias rules, as on a POSIX host.
  bool volume_short_names = true;

  // The directory at a path of components, created as needed.
  FakeEntry& directory(const std::vector<std::string>& path);
};

// A host's file system in memory: drives of fake directories, as a host tree answers for them.
// It records the searches the program asked for (by the drive services over it).
class FakeTree : public HostTree {
 public:
  std::map<uint16_t, FakeDrive> drives;  // by drive number, 1 for A
  uint16_t current_drive_number = 3;
  std::vector<std::string> searched;  // every search asked for, as search_text gives it

  // How many searches are under way.
  int open_searches() const { return *live; }
  // Counts the searches alive; shared with them, so one that outlives the tree is safe.
  std::shared_ptr<int> live = std::make_shared<int>(0);

  uint16_t current_drive() override { return current_drive_number; }
  uint32_t drive_map() override;
  uint16_t select_drive(uint16_t drive) override;
  Answer<std::unique_ptr<HostDirectory>> open_root(uint16_t drive) override;
  Answer<std::unique_ptr<HostDirectory>> open_current(uint16_t drive) override;
  Answer<std::vector<std::string>> current_path(uint16_t drive) override;
  Answer<std::unique_ptr<HostDirectory>> open_child(HostDirectory& dir,
                                                    std::string_view name) override;
  Answer<std::unique_ptr<HostDirectory>> open_parent(HostDirectory& dir) override;
  std::unique_ptr<DirectoryListing> list(HostDirectory& dir) override;
  std::optional<EntryFacts> entry_facts(HostDirectory& dir, std::string_view name) override;
  void note_searched(const HostDirectory*) override {}
  Answer<DriveSpace> space(uint16_t drive) override;
};

// The drive services over the fake tree, recording each search in it.
class RecordingDrives : public TreeDrives {
 public:
  explicit RecordingDrives(FakeTree& tree) : TreeDrives(tree), tree_(tree) {}
  Answer<std::unique_ptr<DirectorySearch>> find(const SearchRequest& request,
                                                uint16_t attr) override;

 private:
  FakeTree& tree_;
};

// A request as a search specification of host text: the drive letter (the current drive's
// where it names none), ":", the directory as typed, the subdirectory and "\", the final
// component.
std::string search_text(const SearchRequest& request, uint16_t current_drive);

// A request for final_component, as it is, in the directory a POSIX argument names: a pattern
// without a dot stays a pattern, as no argument gives it.
SearchRequest request_in(std::string_view directory, std::string final_component);

class FakeSystem : public System {
 public:
  DATETIME now{13, 7, 0, 0, 7, 3, 1989, 0, 2};
  uint64_t memory = 640 * 1024;
  std::vector<std::string> messages;
  ShellConvention shell = ShellConvention::posix;

  uint16_t date_time(DATETIME* out) override {
    *out = now;
    return NO_ERROR;
  }
  uint16_t memory_available(uint64_t* bytes) override {
    *bytes = memory;
    return NO_ERROR;
  }
  uint16_t put_message(std::string_view line) override {
    messages.emplace_back(line);
    return NO_ERROR;
  }
  std::string cp437_from_host(std::string_view text) const override {
    return cp437_from_utf8(text);
  }
  ShellConvention shell_convention() const override { return shell; }
  PathForms path_forms() const override { return forms; }
  uint32_t max_path_length() const override { return longest; }

  PathForms forms = PathForms::posix;
  uint32_t longest = 4095;
};

// All four fakes, installed while the object lives. Drive C: exists, current, at its root.
struct FakePlatform {
  FakeDisplay display;
  FakeKeyboard keyboard;
  FakeTree drives;
  RecordingDrives searches{drives};
  FakeSystem system;

  FakePlatform();
  // Installs the fakes again, as after a change to display.rows.
  void install();

  // The screen's characters (as UTF-8) row by row, trailing blanks dropped.
  std::vector<std::string> text() const;
  // The screen's attributes row by row, one letter a cell by the legend of screen_legend.h.
  std::vector<std::string> attributes() const;
  // Rows of text, and of attribute letters, for cells as given.
  static std::vector<std::string> text_of(const std::vector<Cell>& cells, uint16_t cols);
  static std::vector<std::string> attributes_of(const std::vector<Cell>& cells, uint16_t cols);
};
