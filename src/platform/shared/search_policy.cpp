#include "search_policy.h"

#include <algorithm>

#include "case_fold.h"
#include "cp437.h"
#include "short_pattern.h"

namespace {

// The first entry, in byte order, whose host name is name without regard to case.
std::optional<size_t> first_ignoring_case(const NameBlock& names, std::string_view name) {
  std::optional<size_t> found;
  for (size_t i = 0; i < names.size(); ++i) {
    if (found && names[i] >= names[*found]) continue;
    if (equal_ignoring_case(names[i], name)) found = i;
  }
  return found;
}

bool matches_everything(const ShortPattern& pattern) {
  return pattern.special == ShortPattern::Special::none &&
         std::all_of(pattern.fields.begin(), pattern.fields.end(), [](char c) { return c == '?'; });
}

}  // namespace

const std::vector<ShortName>& DirectoryNames::short_names() {
  if (!shorts_) shorts_ = assign_short_names(names, volume_names);
  return *shorts_;
}

std::vector<ShortName> DirectoryNames::take_short_names() {
  short_names();
  std::vector<ShortName> taken = std::move(*shorts_);
  shorts_.reset();
  return taken;
}

std::optional<size_t> entry_named(DirectoryNames& directory, std::string_view component) {
  const NameBlock& names = directory.names;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == component) return i;
  // Every short name counts, with or without a "~": a short name that is some host name
  // upper-cased (KöLN, the listing's name for köln) names that entry, not the first host name
  // that is the component without regard to case (KÖLN).
  std::string wanted = short_form(component);
  const std::vector<ShortName>& shorts = directory.short_names();
  for (size_t i = 0; i < shorts.size(); ++i)
    if (shorts[i].view() == wanted) return i;
  return first_ignoring_case(names, component);
}

Selection selected_entries(DirectoryNames& directory, std::string_view final_component,
                           bool with_dots) {
  Selection chosen;
  if (is_host_name_lookup(final_component))
    if (std::optional<size_t> one = entry_named(directory, final_component)) {
      chosen.entries = {static_cast<uint32_t>(*one)};
      return chosen;
    }
  ShortPattern pattern = compile_pattern(exact_cp437(final_component));
  chosen.dot = with_dots && matches(pattern, ".");
  chosen.dot_dot = with_dots && matches(pattern, "..");
  // A pattern that matches every name needs no short name to choose the entries.
  if (matches_everything(pattern)) {
    chosen.entries.resize(directory.size());
    for (size_t i = 0; i < directory.size(); ++i) chosen.entries[i] = static_cast<uint32_t>(i);
    return chosen;
  }
  const std::vector<ShortName>& shorts = directory.short_names();
  for (size_t i = 0; i < shorts.size(); ++i)
    if (matches(pattern, shorts[i].view())) chosen.entries.push_back(static_cast<uint32_t>(i));
  return chosen;
}

bool selects_every_entry(std::string_view final_component) {
  return matches_everything(compile_pattern(exact_cp437(final_component)));
}
