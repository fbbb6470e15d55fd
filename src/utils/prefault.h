// @brief Fresh memory faulted in ahead of its first use, one call for a whole stretch instead
// of one trap per page. Where each trap is dear, as in a virtual machine, a large document
// spends a fifth of its time on them.
#pragma once

#include <cstddef>

namespace quorvel::utils {

// Asks the system to back the whole pages inside [begin, begin + size) for writing now.
// Does nothing where the system cannot; the memory is the same either way.
void prefault(void* begin, std::size_t size) noexcept;

}  // namespace quorvel::utils
