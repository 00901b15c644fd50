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
  unreadable_ = unreadable_ || (facts.unreadable && !facts.gone);
  kinds_.push_back(kind);
  sizes_.push_back(facts.size);
  stamps_.push_back(facts.written);
}

void ListedSearch::name(const std::vector<ShortName>& shorts, const std::vector<uint32_t>& chosen) {
  ShortName dot, dot_dot;
  dot.text[0] = dot_dot.text[0] = dot_dot.text[1] = '.';
  names_.reserve(chosen.size());
  for (uint32_t index : chosen)
    names_.push_back(index == DOT_ENTRY ? dot : index == DOT_DOT_ENTRY ? dot_dot : shorts[index]);
}

std::optional<FoundEntry> ListedSearch::next() {
  while (next_ < names_.size()) {
    size_t i = next_++;
    uint8_t kind = kinds_[i];
    if (kind & GONE) continue;
    uint16_t attr = 0;
    if (kind & DIRECTORY) attr |= FILE_DIRECTORY;
    if (kind & SYSTEM) attr |= FILE_SYSTEM;
    if (kind & HIDDEN) attr |= FILE_HIDDEN;
    if ((attr & ~attr_ & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) != 0) continue;
    return FoundEntry{names_[i].view(), attr, sizes_[i], stamps_[i].date, stamps_[i].time};
  }
  return std::nullopt;
}

Failure ListedSearch::read_failure() const {
  if (failure_.code == NO_ERROR && unreadable_) return Failure{ERROR_ACCESS_DENIED, {}};
  return failure_;
}
