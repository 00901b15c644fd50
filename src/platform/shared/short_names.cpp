#include "short_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "alias_numbering.h"
#include "byte_order.h"
#include "cp437.h"
#include "name_tables.h"
#include "parallel.h"

using namespace short_names_detail;

namespace {

// Below this many names one thread does the per-name work.
constexpr size_t PARALLEL_THRESHOLD = 4096;
// Names numbered together.
constexpr size_t ALIAS_BLOCK = 65536;
// How many names ahead of its claim a name's place in the table of names kept is asked for.
constexpr uint32_t CLAIM_AHEAD = 8;

// The name in CP437 with a-z upper-cased, in out, where that is a valid 8.3 name
// (is_valid_short_name); false otherwise, told by the first character that rules it out (most
// long names are by their second or third), however many bytes each takes in UTF-8.
bool valid_candidate(std::string_view host_name, ShortName& out) {
  constexpr size_t NO_DOT = SIZE_MAX;
  size_t length = 0, dot = NO_DOT;
  for (size_t pos = 0; pos < host_name.size();) {
    uint8_t b = next_upper_cp437(host_name, pos);
    if (b == '.') {
      if (dot != NO_DOT || length == 0) return false;
      dot = length;
    } else if (!is_short_name_char(b) || (dot == NO_DOT ? length == 8 : length - dot > 3)) {
      return false;  // also a character CP437 cannot hold or an invalid byte, 0 here
    }
    out.text[length++] = static_cast<char>(b);
  }
  if (length == 0 || dot + 1 == length) return false;
  out.text[length] = '\0';
  return true;
}

}  // namespace

bool is_valid_short_name(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  auto valid = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return is_short_name_char(static_cast<uint8_t>(c)); });
  };
  return valid(base) && valid(ext);
}

bool is_device_name(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

namespace {

// The form a usable name keeps: its upper-cased form, "." and ".." as they are; false for a
// name that is to take an alias.
bool usable_form(std::string_view name, ShortName& form) {
  if (name == "." || name == "..") {
    std::memcpy(form.text.data(), name.data(), name.size());
    return true;
  }
  return valid_candidate(name, form) && !is_device_name(form.view());
}

}  // namespace

std::vector<ShortName> assign_short_names(const NameBlock& names) {
  const size_t n = names.size();

  // Which names are usable 8.3 names once upper-cased, worked out name by name (on several
  // threads for a large directory). Their forms are kept apart, for the usable names only,
  // until the byte-order sort is done: the naming is the run's peak of memory.
  std::vector<uint8_t> usable(n);
  parallel_for(n, PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
    ShortName form;
    for (size_t i = first; i < last; ++i) usable[i] = usable_form(names[i], form);
  });
  size_t usable_count = 0;
  for (uint8_t u : usable) usable_count += u;
  std::vector<ShortName> forms;     // of the usable names, in the names' order
  std::vector<uint32_t> positions;  // theirs
  forms.reserve(usable_count);
  positions.reserve(usable_count);

  // Usable names keep their forms, the first in byte order of those alike once upper-cased:
  // only such a clash needs two names compared, so the claims are made in the names' own
  // order, and only the names that take an alias are put in byte order.
  std::vector<uint32_t> need_alias;
  need_alias.reserve(n - usable_count);
  {
    for (uint32_t i = 0; i < n; ++i) {
      if (!usable[i]) {
        need_alias.push_back(i);
        continue;
      }
      forms.emplace_back();
      usable_form(names[i], forms.back());
      positions.push_back(i);
    }
    // The table's places are scattered over more than the caches hold: each is asked for from
    // memory a few names ahead of its claim.
    ClaimedSet claimed(forms, usable_count);
    for (uint32_t rank = 0; rank < forms.size(); ++rank) {
      if (rank + CLAIM_AHEAD < forms.size()) claimed.prefetch(rank + CLAIM_AHEAD);
      uint32_t* holder = claimed.claim(rank);
      if (!holder) continue;
      // Equal names (a volume's own short names) by position: the holder came first.
      uint32_t loser = positions[rank];
      if (names[loser] < names[positions[*holder]]) {
        loser = positions[*holder];
        *holder = rank;
      }
      usable[loser] = 0;
      need_alias.push_back(loser);
    }
  }
  // Those kept that read like aliases hold their numbers in their groups.
  GroupTable groups;
  std::vector<std::pair<uint32_t, uint32_t>> held;  // (group, number)
  for (size_t r = 0; r < forms.size(); ++r) {
    GroupKey group;
    uint32_t number;
    if (usable[positions[r]] && alias_form(forms[r].view(), group, number))
      held.emplace_back(groups.find_or_add(group), number);
  }
  need_alias = byte_order(names, std::move(need_alias));

  // A name that will take an alias holds its alias key in its place until it has it, worked out
  // in the names' own order, where they lie one after another.
  std::vector<ShortName> out(n);
  for (size_t r = 0; r < forms.size(); ++r)
    if (usable[positions[r]]) out[positions[r]] = forms[r];
  forms = std::vector<ShortName>();
  positions = std::vector<uint32_t>();
  parallel_for(n, PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
    for (size_t i = first; i < last; ++i)
      if (!usable[i]) hold_key(out[i], alias_key(names[i]));
  });
  usable = std::vector<uint8_t>();
  std::vector<uint32_t> taken = hold_numbers(groups, std::move(held));

  // A block at a time, in byte order: the block's keys gathered apart from the pass that numbers
  // them (that pass waits on each group it looks up, and should not wait on each key as well),
  // then its aliases made. The groups carry on from block to block, and only a block's keys and
  // numbers are held at once, not every alias's: the naming is the run's peak of memory.
  std::vector<AliasKey> keys;
  for (size_t from = 0; from < need_alias.size(); from += ALIAS_BLOCK) {
    const uint32_t* block = need_alias.data() + from;
    keys.resize(std::min(ALIAS_BLOCK, need_alias.size() - from));
    parallel_for(keys.size(), PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
      for (size_t k = first; k < last; ++k) keys[k] = held_key(out[block[k]]);
    });
    std::vector<uint32_t> numbers = number_aliases(keys, groups, taken);
    parallel_for(keys.size(), PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
      for (size_t k = first; k < last; ++k) out[block[k]] = make_alias(keys[k], numbers[k]);
    });
  }
  return out;
}

std::string short_form(std::string_view component) {
  std::string form = exact_cp437(component);
  for (char& c : form)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return form;
}

namespace {

// The name upper-cased, where that is a valid 8.3 name other than a device's.
std::optional<ShortName> as_short_name(std::string_view host_name) {
  ShortName name;
  if (!valid_candidate(host_name, name) || is_device_name(name.view())) return std::nullopt;
  return name;
}

}  // namespace

std::vector<ShortName> assign_short_names(const NameBlock& names,
                                          const std::vector<std::string>& volume_names) {
  if (volume_names.empty()) return assign_short_names(names);
  const size_t n = names.size();
  std::vector<ShortName> out(n);
  std::vector<bool> named(n);
  std::unordered_map<std::string_view, size_t> holder;
  auto is_own_name = [&](size_t i, std::string_view short_name) {
    return exact_cp437(names[i]) == short_name;
  };
  for (size_t i = 0; i < n; ++i) {
    std::optional<ShortName> own = as_short_name(volume_names[i]);
    if (!own) own = as_short_name(names[i]);
    if (!own) continue;
    out[i] = *own;
    auto [at, first] = holder.try_emplace(out[i].view(), i);
    if (!first) {
      size_t& kept = at->second;
      bool mine = is_own_name(i, out[i].view()), theirs = is_own_name(kept, out[i].view());
      if (!(mine != theirs ? mine : names[i] < names[kept])) continue;
      named[kept] = false;
      kept = i;
    }
    named[i] = true;
  }
  // The names entries hold go in as they are, so that no alias equals one of them.
  NameBlock block;
  bool any_alias = false;
  for (size_t i = 0; i < n; ++i) {
    any_alias = any_alias || !named[i];
    block.add(named[i] ? utf8_from_cp437(out[i].view()) : names[i]);
  }
  if (!any_alias) return out;
  std::vector<ShortName> assigned = assign_short_names(block);
  for (size_t i = 0; i < n; ++i)
    if (!named[i]) out[i] = assigned[i];
  return out;
}

ShortName short_name_alone(std::string_view host_name) {
  if (std::optional<ShortName> own = as_short_name(host_name)) return *own;
  NameBlock alone;
  alone.add(host_name);
  return assign_short_names(alone)[0];
}
