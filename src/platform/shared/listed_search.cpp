/*
 * Holds a directory listing as parallel arrays indexed by listing position and hands it out one
 * entry at a time. The entries are given to add in order, name then supplies their short names,
 * and only after both can next be called. Removed entries stay in the arrays, marked, so that
 * positions keep matching the names.
 */
#include "listed_search.h"

#include "search_policy.h"

void ListedSearch::reserve(size_t entries) {
  kinds_.reserve(entries);
  sizes_.reserve(entries);
  stamps_.reserve(entries);
}

void ListedSearch::add(const EntryFacts& facts) {
  uint8_t kind = 0;
  if (facts.attr & FILE_DIRECTORY) kind |= DIRECTORY;
  if (facts.attr & FILE_SYSTEM) kind |= SYSTEM;
  if (facts.attr & FILE_HIDDEN) kind |= HIDDEN;
  if (facts.gone) kind |= GONE;
  // Noted here, so read_failure reports the entry even if the attribute mask hides it from next.
  unreadable_ = unreadable_ || (facts.unreadable && !facts.gone);
  kinds_.push_back(kind);
  sizes_.push_back(facts.size);
  stamps_.push_back(facts.written);
}

void ListedSearch::name(std::vector<ShortName>&& shorts, const std::vector<uint32_t>& chosen) {
  auto dots_name = [](uint32_t index) {
    ShortName name;
    name.text[0] = '.';
    if (index == DOT_DOT_ENTRY) name.text[1] = '.';
    return name;
  };
  size_t dots = 0;
  while (dots < chosen.size() && (chosen[dots] == DOT_ENTRY || chosen[dots] == DOT_DOT_ENTRY))
    ++dots;
  // True when the rest of chosen is 0, 1, 2... over all of shorts, as in ".", "..", 0, 1, 2 with
  // three names; at most two dots fit dot_names_.
  bool every = dots <= dot_names_.size() && chosen.size() - dots == shorts.size();
  for (size_t k = dots; every && k < chosen.size(); ++k) every = chosen[k] == k - dots;
  if (every) {
    for (size_t k = 0; k < dots; ++k) dot_names_[k] = dots_name(chosen[k]);
    dots_ = static_cast<uint8_t>(dots);
    names_ = std::move(shorts);
    return;
  }
  // Here dots_ stays 0 and names_ holds the dot entries too, so next indexes it by plain position.
  names_.reserve(chosen.size());
  for (uint32_t index : chosen)
    names_.push_back(index == DOT_ENTRY || index == DOT_DOT_ENTRY ? dots_name(index)
                                                                  : shorts[index]);
}

std::optional<FoundEntry> ListedSearch::next() {
  while (next_ < kinds_.size()) {
    size_t i = next_++;
    uint8_t kind = kinds_[i];
    if (kind & GONE) continue;
    uint16_t attr = 0;
    if (kind & DIRECTORY) attr |= FILE_DIRECTORY;
    if (kind & SYSTEM) attr |= FILE_SYSTEM;
    if (kind & HIDDEN) attr |= FILE_HIDDEN;
    // One bit outside the mask is enough: a hidden system entry is passed over by a search for
    // hidden entries alone.
    if ((attr & ~attr_ & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) != 0) continue;
    const ShortName& name = i < dots_ ? dot_names_[i] : names_[i - dots_];
    return FoundEntry{name.view(), attr, sizes_[i], stamps_[i].date, stamps_[i].time};
  }
  return std::nullopt;
}

Failure ListedSearch::read_failure() const {
  if (failure_.code == NO_ERROR && unreadable_) return Failure{ERROR_ACCESS_DENIED, {}};
  return failure_;
}
