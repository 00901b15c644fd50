/*
 * Lists a directory, then adds the facts of every entry to the search in listing order before
 * handing the listing back.
 */
#include "host_tree.h"

std::unique_ptr<DirectoryListing> HostTree::list_every_entry(HostDirectory& dir,
                                                             ListedSearch& search) {
  std::unique_ptr<DirectoryListing> listing = list(dir);
  std::vector<uint32_t> every(listing->size());
  for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<uint32_t>(i);
  for (const EntryFacts& facts : listing->read_facts(every)) search.add(facts);
  return listing;
}
