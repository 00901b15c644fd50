// Replays every fuzz target's seed corpus (and anything fuzzing added to it) as a test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

// The target's result is ignored: a failed check aborts the whole test process, so later inputs
// and tests do not run.
void replay(const std::string& target, int (*run)(const uint8_t*, size_t)) {
  std::filesystem::path corpus = std::filesystem::path(CORVANE_FUZZ_CORPUS) / target;
  size_t inputs = 0;
  // A missing corpus directory throws here, which fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++inputs;
  }
  // Without this an empty corpus would pass having tested nothing.
  EXPECT_GT(inputs, 0u) << target;
}

TEST(FuzzCorpus, Replays) {
  replay("search_spec", fuzz_search_spec);
  replay("matcher", fuzz_matcher);
  replay("short_names", fuzz_short_names);
  replay("time_zone", fuzz_time_zone);
}

#ifndef _WIN32
// These targets are left out on Windows; the tree search, for one, relies on POSIX users, modes
// and symbolic links.
TEST(FuzzCorpus, TerminalTargetsReplay) {
  replay("key_decoder", fuzz_key_decoder);
  replay("renderer", fuzz_renderer);
}

TEST(FuzzCorpus, TreeSearchReplays) { replay("tree_search", fuzz_tree_search); }
#endif

}  // namespace
