// Names sorted into byte order, the order in which names claim their short names.
#pragma once

#include <cstdint>
#include <vector>

#include "name_block.h"

namespace short_names_detail {

// The names' positions in byte order, equal names by position.
std::vector<uint32_t> byte_order(const NameBlock& names);
// The same for the names at the given positions, each once, in any order.
std::vector<uint32_t> byte_order(const NameBlock& names, std::vector<uint32_t>&& positions);

}  // namespace short_names_detail
