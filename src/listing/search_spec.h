// The search specification: the drive, directory and final component a request names, in the
// DOS form the header shows, with the current drive and directory filling what it leaves out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "services.h"

enum class SpecStatus {
  ok,
  no_current_directory,  // it needs the current directory, which cannot be named
};

struct SearchSpec {
  // The specification (CP437, a-z upper-cased, every separator "\"): "C:\OS2\*.DLL".
  std::string text;
  std::string drive;  // its drive letter and ":"
  std::string place;  // its drive and directory, as a message names them: "C:\OS2\"
  SpecStatus status = SpecStatus::ok;
  Failure current_directory;  // why the current directory cannot be named, where it cannot
};

// The specification of a request: its drive, or the current one; its directory, or where it
// typed none, the current directory of that drive (named by DosQCurDir); the subdirectory it
// names and its final component. A relative directory typed stays relative ("SUB\" is
// "C:SUB\*.*"); only a directory left out is the current one ("SUB" is "C:\OS2\SUB\*.*").
// Usable where its status says so; of any length (the search goes a component at a time).
// longest is the host's longest path, the size the current directory is first asked in.
SearchSpec resolve_search_spec(const SearchRequest& request, size_t longest);

// The specification of a request whose final component without a dot named an entry that is
// not a directory (ScanResult::named_entry): that entry, as a name with a dot is shown
// ("C:\OS2\README", not "C:\OS2\README\*.*").
SearchSpec named_entry_spec(SearchSpec spec);
