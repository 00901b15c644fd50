/*
 * Makes temporary directories and changes process-wide state for the length of a scope. TempDir
 * puts its entries under path_ and deletes the tree at its end. WorkingDirectory and
 * AsUnprivilegedUser save what they need to undo their change in the destructor, so nested ones
 * must end in reverse order. unprivileged_parent picks a place that the user AsUnprivilegedUser
 * switches to can also reach.
 */
#include "temp_dir.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

constexpr uid_t NOBODY = 65534;

// Whether the unprivileged user can pass through every directory down to path.
bool unprivileged_user_reaches(const std::string& path) {
  // setuid as root gives up root for good, so a child process makes the attempt and reports
  // through its exit status.
  pid_t child = fork();
  if (child == 0) {
    // The user id goes last: without root the process could no longer change its groups.
    bool dropped = setgroups(0, nullptr) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0;
    _exit(dropped && access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace

std::string unprivileged_parent() {
  std::string temp = std::filesystem::temp_directory_path().string();
  if (geteuid() != 0) return temp;  // the tests' own user is the unprivileged one
  for (const std::string& parent : {temp, std::string(P_tmpdir)})
    if (unprivileged_user_reaches(parent)) return parent;
  return "";
}

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) {
  // A name that is a valid 8.3 name already keeps its upper-cased form as its short name, so
  // the drive's path to it does not change when other entries come and go beside it.
  std::string pattern = (std::filesystem::path(parent) / "cvXXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern then holds the real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  chmod(pattern.c_str(), 0755);  // tests also list it as an unprivileged user
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  // The iterator yields a directory before descending into it, so the permissions added here are
  // already in force when increment opens it.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Changing permissions follows symbolic links, so a link could alter something outside the
    // tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::file(const std::string& name, long long size) const {
  int fd = ::open((path_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("create " + name);
  if (size > 0 && ftruncate(fd, size) != 0) throw std::runtime_error("size " + name);
  ::close(fd);
}

void TempDir::dir(const std::string& name) const {
  std::filesystem::create_directories(path_ + "/" + name);
}

void TempDir::touch(const std::string& name, long long seconds) const {
  struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  if (utimensat(AT_FDCWD, (path_ + "/" + name).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::runtime_error("touch " + name);
}

WorkingDirectory::WorkingDirectory(const std::string& path) : saved_(::open(".", O_PATH)) {
  if (chdir(path.c_str()) != 0) throw std::runtime_error("chdir " + path);
}

WorkingDirectory::~WorkingDirectory() {
  // A destructor cannot usefully throw, and going on in the wrong directory would misdirect later
  // relative paths.
  if (fchdir(saved_) != 0) std::abort();
  ::close(saved_);
}

AsUnprivilegedUser::AsUnprivilegedUser() {
  if (geteuid() != 0) return;
  // Group before user, since the switched user may not change the group; the destructor goes the
  // other way round.
  if (setegid(NOBODY) != 0 || seteuid(NOBODY) != 0) throw std::runtime_error("seteuid");
  switched_ = true;
}

AsUnprivilegedUser::~AsUnprivilegedUser() {
  if (switched_ && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
}
