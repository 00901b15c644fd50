/*
 * Splits the facts of a directory's entries into parallel arrays by listing position, then walks
 * them once, dots first, rebuilding each entry's attributes from its kind byte. name() has to run
 * after the last add() and before next() gets past the dots, since names_ is indexed by the same
 * positions as kinds_. Failures noted while adding are kept until unread() is asked.
 */
#include "listed_search.h"

uint8_t ListedSearch::kind_of(const EntryFacts& facts) {
  uint8_t kind = 0;
  if (facts.attr & FILE_DIRECTORY) kind |= DIRECTORY;
  if (facts.attr & FILE_SYSTEM) kind |= SYSTEM;
  if (facts.attr & FILE_HIDDEN) kind |= HIDDEN;
  if (facts.gone) kind |= GONE;
  return kind;
}

void ListedSearch::reserve(size_t entries) {
  kinds_.reserve(entries);
  sizes_.reserve(entries);
  stamps_.reserve(entries);
}

void ListedSearch::note(const EntryFacts& facts) {
  unreadable_ = unreadable_ || (facts.unreadable && !facts.gone);
}

void ListedSearch::add_dot(bool dot_dot, const EntryFacts& facts) {
  note(facts);
  // A third dot entry is dropped, though note() has already counted its facts.
  if (dots_ == dot_facts_.size()) return;
  ShortName& name = dot_names_[dots_];
  name = ShortName{};
  name.text[0] = '.';
  if (dot_dot) name.text[1] = '.';
  dot_facts_[dots_++] = facts;
}

void ListedSearch::add(const EntryFacts& facts) {
  note(facts);
  kinds_.push_back(kind_of(facts));
  sizes_.push_back(facts.size);
  stamps_.push_back(facts.written);
}

void ListedSearch::name(std::vector<ShortName>&& shorts, const std::vector<uint32_t>& chosen) {
  bool every = chosen.size() == shorts.size();
  // With three shorts, {0, 1, 2} is moved whole; {0, 2} fails on size and {1, 0, 2} at k = 0, so
  // both are copied.
  for (size_t k = 0; every && k < chosen.size(); ++k) every = chosen[k] == k;
  if (every) {
    names_ = std::move(shorts);
    return;
  }
  names_.reserve(chosen.size());
  for (uint32_t index : chosen) names_.push_back(shorts[index]);
}

ListedSearch::Kept ListedSearch::at(size_t i) const {
  if (i < dots_) {
    const EntryFacts& facts = dot_facts_[i];
    return Kept{kind_of(facts), facts.size, facts.written};
  }
  i -= dots_;
  return Kept{kinds_[i], sizes_[i], stamps_[i]};
}

std::optional<FoundEntry> ListedSearch::next() {
  while (next_ < dots_ + kinds_.size()) {
    size_t i = next_++;
    Kept kept = at(i);
    if (kept.kind & GONE) continue;
    uint16_t attr = 0;
    if (kept.kind & DIRECTORY) attr |= FILE_DIRECTORY;
    if (kept.kind & SYSTEM) attr |= FILE_SYSTEM;
    if (kept.kind & HIDDEN) attr |= FILE_HIDDEN;
    // Under a mask of FILE_HIDDEN alone, a hidden directory is passed over for its directory bit;
    // a file with no bits passes under every mask.
    if ((attr & ~attr_ & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) != 0) continue;
    const ShortName& name = i < dots_ ? dot_names_[i] : names_[i - dots_];
    return FoundEntry{name.view(), attr, kept.size, kept.written.date, kept.written.time};
  }
  return std::nullopt;
}

Failure ListedSearch::unread() const {
  return unreadable_ ? Failure{ERROR_ACCESS_DENIED} : Failure{};
}
