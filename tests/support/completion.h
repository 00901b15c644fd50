// Corvane's shell completions as users meet them: typed in the shell's own line editor in a
// terminal (tmux), completed with Tab on a small fixture, each where that shell finds it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

enum class Shell { bash, zsh, fish };

// Where a system has the program and its completions, as a prefix lays them out: the directory
// of the program, and the share directory under which bash-completion, fish and zsh look
// (share/bash-completion/completions, share/fish/vendor_completions.d, share/zsh/zsh_dir).
struct CompletionPlace {
  std::string bin;
  std::string share;
  std::string zsh_dir = "site-functions";  // Debian's zsh reads vendor-completions
};

// "bash", "zsh" or "fish", for the names of parameterised tests.
std::string shell_name(const ::testing::TestParamInfo<Shell>& shell);

// Why shell cannot be tried here (tmux, the shell or bash-completion is not installed); empty
// when it can.
std::string completion_unavailable(Shell shell);

// Types the cases (an option, a directory whose name holds a blank, a file in it) in shell with
// place's completion, presses Tab after each, and gives each case whose line did not become
// what it should, with the line it became.
std::vector<std::string> completion_failures(Shell shell, const CompletionPlace& place);
