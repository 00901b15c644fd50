// The working directory by the host names of the path to it.
#pragma once

#include <string>
#include <vector>

#include "backends.h"

// The working directory's components from the root, by host name: those of the path the
// process is in (so a bind mount of it elsewhere in a parent never stands in for it), or, where
// that path cannot be had or does not lead there, those found by walking up and finding each
// directory in its parent by its device and inode. ERROR_PATH_NOT_FOUND once it was removed;
// a failure when walking up meets a directory that cannot be read.
Answer<std::vector<std::string>> working_directory_path();
