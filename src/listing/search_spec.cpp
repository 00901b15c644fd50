#include "search_spec.h"

#include <algorithm>
#include <vector>

#include "search_request.h"

namespace {

// Host text as the specification shows it: CP437, a-z upper-cased, every separator "\".
std::string shown(std::string_view host_text) {
  std::string text = cp437_from_host(host_text);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
  }
  return text;
}

// The current directory of a drive (0: the current one) as the drive names it, with a backslash
// before and, but at the root, after it; failure says why where it cannot be named. Asked in
// longest bytes first, and again in as many as it needs where it is longer.
std::string current_directory(uint16_t drive, size_t longest, Failure* failure) {
  std::vector<char> buffer(std::min<size_t>(longest + 1, 0xFFFF));
  uint16_t length = static_cast<uint16_t>(buffer.size());
  uint16_t result = DosQCurDir(drive, buffer.data(), &length, failure);
  if (result == ERROR_BUFFER_OVERFLOW && length > buffer.size()) {
    *failure = Failure{};
    buffer.resize(length);
    result = DosQCurDir(drive, buffer.data(), &length, failure);
  }
  if (result != NO_ERROR) return "\\";
  std::string text = "\\";
  text += buffer.data();
  if (text.size() > 1) text += '\\';
  return text;
}

}  // namespace

SearchSpec resolve_search_spec(const SearchRequest& request, size_t longest) {
  SearchSpec spec;
  uint16_t drive = 0;
  uint32_t drive_map = 0;
  DosQCurDisk(&drive, &drive_map);

  // The current directory of the drive named, or where it names none or one that is not there,
  // of the current drive. Only a request without a directory uses it, so only such a request
  // asks for it: naming it reads every directory above it.
  std::string letter = request.drive.empty() ? std::string(1, static_cast<char>(0x40 + drive))
                                             : shown(request.drive);
  const bool uses_current = request.directory.empty();
  std::string here;
  if (uses_current) {
    uint16_t named = drive_named(request);
    if (named == 0 || !(drive_map & (1u << (named - 1)))) named = 0;
    here = current_directory(named, longest, &spec.current_directory);
  }

  std::string typed = request.directory;
  if (!request.subdirectory.empty()) {
    typed += request.subdirectory;
    typed += '\\';
  }
  spec.drive = letter.substr(0, 1) + ":";
  spec.place = spec.drive + (uses_current ? here : std::string()) + shown(typed);
  spec.text = spec.place + shown(request.final_component);

  if (uses_current && spec.current_directory.code != NO_ERROR)
    spec.status = SpecStatus::no_current_directory;
  return spec;
}

SearchSpec named_entry_spec(SearchSpec spec) {
  // The place ends in the entry's name and the backslash after it.
  spec.text = spec.place.substr(0, spec.place.size() - 1);
  spec.place = spec.text.substr(0, spec.text.rfind('\\') + 1);
  return spec;
}
