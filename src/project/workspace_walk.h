// @brief The workspace walk: every directory below a root that holds a regular file named
// "build-profile.json5", in depth-first pre-order of the system's listing order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::project {

// The parent directory paths (bytes, not necessarily UTF-8) of the regular files named
// "build-profile.json5" at or below `root`, in walk order.
//
// The root is followed when it is a symbolic link; below it links are never followed. An
// entry is left out, and a directory not listed, when any component of its path that is
// valid UTF-8 equals "oh_modules" or "node_modules" or begins with "."; the root's own
// components count. Nothing is reported: unlistable directories, entries of unknown type,
// a missing root and one that names nothing (utils::fs::isQueryablePath) simply contribute
// nothing. The walk holds a bounded number of descriptors and no recursion, whatever the
// depth of the tree, and runs on the calling thread alone.
[[nodiscard]] std::vector<std::string> walkWorkspace(std::string_view root);

}  // namespace quorvel::project
