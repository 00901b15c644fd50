// The argument users type, resolved and searched on a real directory tree made for the run: the
// program's own resolution (parse_search_request, resolve_search_spec) and scan (scan_directory
// on the host's drive C:), checked against an independent reading of the tree.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_fold.h"
#include "cp437.h"
#include "directory_scan.h"
#include "drive.h"
#include "fake_platform.h"
#include "fuzz_targets.h"
#include "search_request.h"
#include "search_spec.h"
#include "short_names.h"
#include "short_pattern.h"

namespace {

constexpr uid_t NOBODY = 65534;

// One directory of the tree as the target reads it for itself.
struct Node {
  std::string path;
  const Node* parent = nullptr;  // the directory ".." leads to
  bool readable = true;          // for the user the searches run as
  bool passable = true;
  struct Entry {
    std::string host;
    std::string short_name;
    const Node* directory = nullptr;  // where the entry leads, when it is a directory
    bool file = false;                // it is there and is not a directory (a link: its target)
  };
  std::vector<Entry> entries;
};

// The tree: a parent directory that holds only the tree, the tree the working directory, and
// in it names of every length and script, names that differ only in case, names whose aliases
// clash, links to a directory, a dangling link, a loop, files where a directory is expected,
// directories that cannot be read or passed. Every directory holds a marker file of a size of
// its own, so that no two directories list the same.
class Tree {
 public:
  Tree() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    unprivileged_ = geteuid() == 0;
    if (unprivileged_ && !passable_to_all(base)) base = "/tmp";
    // A valid 8.3 name keeps its own short name whatever else comes and goes beside it, so each
    // input's two searches name the tree alike.
    std::string pattern = base + "/cfXXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    parent_ = pattern;
    chmod(parent_.c_str(), 0755);
    tree_ = parent_ + "/tree";
    const char* dirs[] = {
        "My Projects",
        "My Projects/src",
        "My Projects/docs.old",
        "\u0424\u043e\u0442\u043e",  // Фото
        "\u0444\u043e\u0442\u043e",  // фото, the same without regard to case
        "\u0142\u00f3d\u017a",       // łódź
        "a directory name much longer than eight",
        "a directory name much longer than nine",
        "README.D",
        "readme.d",
        "caf\xe9",  // not valid UTF-8
        "srv",
        "srv/site",
        "srv/Web Site",
        "locked",
        "locked/inner",
    };
    std::filesystem::create_directories(tree_);
    for (const char* dir : dirs) std::filesystem::create_directories(tree_ + "/" + dir);
    const char* files[] = {
        "My Projects/CMakeLists.txt",
        "My Projects/README.TXT",
        "My Projects/src/main.c",
        "\u65e5\u672c\u8a9e.md",  // 日本語.md
        "README.TXT",
        "readme.txt",
        "Makefile",
        ".bashrc",
        "con.txt",
        "notes for later.markdown",
        "srv/site/index.htm",
    };
    for (const char* file : files) make_file(file, 1);
    for (int i = 1; i <= 12; ++i) make_file("longfilename" + std::to_string(i) + ".txt", 2);
    for (auto [target, link] : {std::pair{"My Projects", "link to projects"},
                                std::pair{"nowhere", "dangling"}, std::pair{"loop", "loop"}})
      if (symlink(target, (tree_ + "/" + link).c_str()) != 0) throw std::runtime_error(link);
    // Markers, then the modes that refuse the user (while root made everything).
    size_t marker = 1000;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(parent_))
      if (!entry.is_symlink(error) && entry.is_directory(error))
        make_file(std::filesystem::relative(entry.path(), tree_).string() + "/marker.mk", marker++);
    make_file("marker.mk", marker++);
    // Read while everything can be, then closed to the searches' user (the owner, where that
    // user made the tree).
    read_nodes();
    chmod((tree_ + "/srv").c_str(), 0111);  // passed by anyone, read by no one
    chmod((tree_ + "/locked").c_str(), 0);
    chmod(tree_.c_str(), 0755);
    read_modes();
  }
  ~Tree() {
    std::error_code ignored;
    chmod((tree_ + "/locked").c_str(), 0755);
    chmod((tree_ + "/srv").c_str(), 0755);
    std::filesystem::remove_all(parent_, ignored);
  }

  const std::string& path() const { return tree_; }
  bool unprivileged() const { return unprivileged_; }
  const Node& root() const { return *nodes_.at(tree_); }

 private:
  // Whether every directory on the way to path may be passed by anyone.
  static bool passable_to_all(const std::string& path) {
    for (std::filesystem::path p = std::filesystem::absolute(path);; p = p.parent_path()) {
      struct stat st;
      if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
      if (p == p.parent_path()) return true;
    }
  }

  void make_file(const std::string& name, size_t size) {
    std::string path = tree_ + "/" + name;
    if (path.back() == '/') path.pop_back();
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) throw std::runtime_error("create " + name);
    std::fclose(file);
    std::filesystem::resize_file(path, size);
  }

  // Every directory from the parent down, with what the searches' user may do there.
  void read_nodes() {
    std::vector<std::string> pending{parent_};
    std::set<std::string> seen;
    while (!pending.empty()) {
      std::string path = pending.back();
      pending.pop_back();
      if (!seen.insert(path).second) continue;
      auto node = std::make_unique<Node>();
      node->path = path;
      nodes_[path] = std::move(node);
      if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
          std::string name = entry->d_name;
          if (name == "." || name == "..") continue;
          std::string child = path + "/" + name;
          std::error_code error;
          std::filesystem::path real = std::filesystem::canonical(child, error);
          if (!error && std::filesystem::is_directory(real)) pending.push_back(real.string());
        }
        closedir(dir);
      }
    }
    for (auto& [path, node] : nodes_) {
      std::string up = std::filesystem::path(path).parent_path().string();
      node->parent = path == parent_ ? node.get() : nodes_.at(up).get();
      std::vector<std::string> names;
      if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir))
          if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
        closedir(dir);
      }
      NameBlock block;
      for (const std::string& name : names) block.add(name);
      std::vector<ShortName> shorts = assign_short_names(block);
      for (size_t i = 0; i < names.size(); ++i) {
        std::error_code error;
        std::filesystem::path real = std::filesystem::canonical(path + "/" + names[i], error);
        const Node* leads = nullptr;
        if (!error && nodes_.count(real.string())) leads = nodes_.at(real.string()).get();
        struct stat st;
        bool file = stat((path + "/" + names[i]).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
        node->entries.push_back({names[i], std::string(shorts[i].view()), leads, file});
      }
    }
  }

  // What the searches' user may do in each directory: the owner's bits where that user is the
  // owner, else everyone's.
  void read_modes() {
    for (auto& [path, node] : nodes_) {
      struct stat st;
      stat(path.c_str(), &st);
      unsigned bits = unprivileged_ ? st.st_mode & 7 : (st.st_mode >> 6) & 7;
      node->readable = (bits & 4) != 0;
      node->passable = (bits & 1) != 0;
    }
  }

  std::string parent_;
  std::string tree_;
  bool unprivileged_ = false;
  std::map<std::string, std::unique_ptr<Node>> nodes_;
};

// Whether a component may name an entry of dir by any rule the drive follows (the host name as
// typed, the short name, the host name without regard to case; where dir cannot be read, only
// the name as typed or in one ASCII case): a superset of the one the drive chooses.
bool may_name(const Node* dir, const Node::Entry& entry, const std::string& component) {
  std::string lower = component, upper = component;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return entry.host == component || entry.host == lower || entry.host == upper ||
         (dir->readable && (entry.short_name == short_form(component) ||
                            equal_ignoring_case(entry.host, component)));
}

// The directories a component may lead to from dir.
std::set<const Node*> steps(const Node* dir, const std::string& component) {
  if (!dir->passable) return {};
  if (component == ".") return {dir};
  if (component == "..") return {dir->parent};
  std::set<const Node*> found;
  for (const Node::Entry& entry : dir->entries)
    if (entry.directory && may_name(dir, entry, component)) found.insert(entry.directory);
  return found;
}

// What a search may list where a final component without a dot names an entry of dir that is
// not a directory: that entry alone, by its short name (where dir cannot be read, by the one it
// would have alone there).
std::vector<std::multiset<std::string>> named_entries(const Node* dir,
                                                      const std::string& component) {
  std::vector<std::multiset<std::string>> possible;
  if (!dir->passable || component == "." || component == "..") return possible;
  for (const Node::Entry& entry : dir->entries)
    if (entry.file && may_name(dir, entry, component))
      possible.push_back(
          {dir->readable ? entry.short_name : std::string(short_name_alone(entry.host).view())});
  return possible;
}

// What a search of a directory may list for a final component, each a set of short names: the
// entry a name names (any whose host name or short name it may be), else every entry whose short
// name the 8+3 pattern matches, "." and ".." first (no directory here is a root).
std::vector<std::multiset<std::string>> selections(const Node* dir, const std::string& final) {
  std::vector<std::multiset<std::string>> possible;
  if (is_host_name_lookup(final)) {
    for (const Node::Entry& entry : dir->entries)
      if (may_name(dir, entry, final)) possible.push_back({entry.short_name});
    if (!possible.empty()) return possible;
  }
  ShortPattern pattern = compile_pattern(exact_cp437(final));
  std::multiset<std::string> names;
  for (const char* dots : {".", ".."})
    if (matches(pattern, dots)) names.insert(dots);
  for (const Node::Entry& entry : dir->entries)
    if (matches(pattern, entry.short_name)) names.insert(entry.short_name);
  possible.push_back(names);
  return possible;
}

// The argument with every ".." that would climb above the tree's parent taken out, and an
// absolute one started at the tree: the program then reaches nothing the target did not make.
std::string within_parent(std::string argument, const std::string& tree) {
  std::string drive;
  size_t colon = argument.find(':');
  // The fake system's host text is UTF-8.
  if (colon != std::string::npos && cp437_from_utf8(argument.substr(0, colon)).size() == 1) {
    drive = argument.substr(0, colon + 1);
    argument.erase(0, drive.size());
  }
  if (!argument.empty() && (argument[0] == '/' || argument[0] == '\\')) argument.insert(0, tree);
  size_t start = argument.starts_with(tree) ? tree.size() : 0;
  int depth = 1;  // the tree is one below its parent
  for (size_t pos = start; pos < argument.size();) {
    size_t end = argument.find_first_of("/\\", pos);
    if (end == std::string::npos) end = argument.size();
    std::string component = argument.substr(pos, end - pos);
    if (component == "..") {
      if (depth == 0) {
        argument.erase(pos, std::min(end + 1, argument.size()) - pos);
        continue;
      }
      --depth;
    } else if (!component.empty() && component != ".") {
      ++depth;
    }
    pos = end + 1;
  }
  return drive + argument;
}

struct Outcome {
  std::string spec;
  std::string searched;  // what the drive was given
  SpecStatus status = SpecStatus::ok;
  uint16_t error = NO_ERROR;
  bool named_entry = false;
  std::string subdirectory;
  std::vector<std::string> listed;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// One run of the program's resolution and scan, on a drive of its own, with backends that live
// only as long as the run (nothing may call a service after it).
Outcome search(const std::string& argument, bool unprivileged) {
  FakePlatform fake;
  PosixDrives drives;
  install_backends(Backends{&fake.display, &fake.keyboard, &drives, &fake.system});
  Outcome outcome;
  SearchRequest request = parse_search_request(argument, PathForms::posix);
  SearchSpec spec = resolve_search_spec(request, fake.system.longest);
  outcome.spec = spec.text;
  outcome.status = spec.status;
  if (outcome.status != SpecStatus::ok) return outcome;
  outcome.searched = search_text(request, 3);
  outcome.subdirectory = request.subdirectory;
  if (unprivileged && (setegid(NOBODY) != 0 || seteuid(NOBODY) != 0)) std::abort();
  ScanResult scan = scan_directory(request);
  if (unprivileged && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
  outcome.error = scan.failure.code;
  outcome.named_entry = scan.named_entry;
  for (size_t i = 0; i < entry_table.size(); ++i)
    outcome.listed.emplace_back(entry_table[i].name_text.data());
  return outcome;
}

// The listed name texts ("NAME    EXT") back in the short names' own form.
std::multiset<std::string> short_names_of(const std::vector<std::string>& listed) {
  std::multiset<std::string> names;
  for (std::string text : listed) {
    std::string name = text.substr(0, std::min<size_t>(8, text.size()));
    name.erase(name.find_last_not_of(' ') + 1);
    std::string extension = text.size() > 8 ? text.substr(8) : "";
    extension.erase(extension.find_last_not_of(' ') + 1);
    names.insert(name + extension);
  }
  return names;
}

}  // namespace

int fuzz_tree_search(const uint8_t* data, size_t size) {
  static Tree* tree = new Tree;
  static bool removed_at_exit = std::atexit([] { delete tree; }) == 0;
  (void)removed_at_exit;
  std::string argument(reinterpret_cast<const char*>(data), std::min<size_t>(size, 400));
  argument.resize(std::min(argument.find('\0'), argument.size()));
  argument = within_parent(argument, tree->path());

  // In the tree, as a user would be, and back where the caller was.
  int caller = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (caller < 0 || chdir(tree->path().c_str()) != 0) std::abort();
  Outcome first = search(argument, tree->unprivileged());
  Outcome again = search(argument, tree->unprivileged());
  if (fchdir(caller) != 0) std::abort();
  close(caller);
  fuzz_check(again == first, "the same answer twice");
  if (first.status != SpecStatus::ok) return 0;
  const std::set<uint16_t> reasons = {ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE,
                                      ERROR_DIRECTORY,      ERROR_CANT_RESOLVE_FILENAME,
                                      ERROR_ACCESS_DENIED,  ERROR_FILENAME_EXCED_RANGE};
  fuzz_check(first.error == NO_ERROR || reasons.count(first.error), "a documented reason");
  fuzz_check(first.error == NO_ERROR || first.listed.empty(), "a listing or a failure, not both");

  // Where the drive's own rules may lead, from the tree or from the root of the host.
  const std::string& searched = first.searched;
  bool other_drive = searched[0] != 'C';
  std::string path = searched.substr(2);
  size_t cut = path.find_last_of("/\\");
  std::string final = cut == std::string::npos ? path : path.substr(cut + 1);
  std::string directory = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  std::set<const Node*> here = {&tree->root()};
  if (!directory.empty() && (directory[0] == '/' || directory[0] == '\\')) {
    // Absolute: the components up to the tree are the tree's own path.
    fuzz_check(
        directory.starts_with("/") && directory.substr(1).starts_with(tree->path().substr(1)),
        "an absolute argument starts at the tree");
    directory.erase(0, tree->path().size());
  }
  std::vector<std::string> components;
  for (size_t pos = 0; pos < directory.size();) {
    size_t end = directory.find_first_of("/\\", pos);
    if (end == std::string::npos) end = directory.size();
    if (end > pos) components.push_back(directory.substr(pos, end - pos));
    pos = end + 1;
  }
  // A final component without a dot (the last component walked) may name an entry that is not
  // a directory in the directories it is looked up in.
  std::vector<std::multiset<std::string>> entries;
  for (size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    std::set<const Node*> next;
    for (const Node* dir : here) {
      for (const Node* step : steps(dir, components[i])) next.insert(step);
      if (last && !first.subdirectory.empty())
        for (const std::multiset<std::string>& one : named_entries(dir, components[i]))
          entries.push_back(one);
    }
    here = next;
  }
  if (other_drive) {
    fuzz_check(first.error == ERROR_INVALID_DRIVE, "only C: exists");
    return 0;
  }
  if (first.error == ERROR_PATH_NOT_FOUND)
    fuzz_check(here.empty() && entries.empty(),
               "never \"no such directory\" for a directory or an entry that is there");
  if (first.error != NO_ERROR) return 0;
  // A listing: of a directory there, whole, each entry once; or of the one entry named.
  std::multiset<std::string> listed = short_names_of(first.listed);
  std::set<std::string> distinct(listed.begin(), listed.end());
  fuzz_check(distinct.size() == listed.size(), "each entry listed once");
  bool real = false;
  if (first.named_entry) {
    for (const std::multiset<std::string>& possible : entries) real = real || possible == listed;
    fuzz_check(real, "the entry a final component without a dot names");
    return 0;
  }
  for (const Node* dir : here) {
    if (!dir->passable) continue;
    if (!dir->readable) {
      // Only an entry named exactly is found, by the name it would have alone there.
      for (const Node::Entry& entry : dir->entries)
        real = real ||
               (is_host_name_lookup(final) && entry.host == final &&
                listed == std::multiset<std::string>{std::string(short_name_alone(final).view())});
      continue;
    }
    for (const std::multiset<std::string>& possible : selections(dir, final))
      real = real || possible == listed;
  }
  fuzz_check(real, "the real entries of a directory there");
  return 0;
}
