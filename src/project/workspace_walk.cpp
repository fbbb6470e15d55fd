#include "project/workspace_walk.h"

#include <cstddef>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "utils/fs/file_system.h"
#include "utils/uri/path.h"
#include "utils/utf8.h"

namespace quorvel::project {

namespace {

using platform::Directory;
using platform::EntryType;
using platform::LeafProbe;
using platform::Listing;

constexpr char kProfileFile[] = "build-profile.json5";
constexpr std::string_view kProfileName = kProfileFile;

// Directories held open for the deepest levels of the walk's stack. Shallower ones are
// closed, so a deep tree cannot exhaust the process's descriptors, and reopened from the
// root if the walk climbs back to one that still has subdirectories to enter.
constexpr std::size_t kMaxOpenLevels = 64;

bool isExcludedName(std::string_view name) noexcept {
  if (name.empty()) return false;
  // A name that is not UTF-8 is never excluded, even when it begins with '.'.
  if (name[0] == '.') return utils::utf8::isValid(name);
  return name == "node_modules" || name == "oh_modules";
}

bool isExcludedPath(std::string_view path) noexcept {
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    if (isExcludedName(path.substr(i, end - i))) return true;
    i = end + 1;
  }
  return false;
}

// The walk itself: one directory stack, whose listings lie one after the other in one arena.
class Walker {
 public:
  Walker(std::vector<std::string>& found, const Directory& root) noexcept
      : found_(found), probe_(root) {}

  void run(Directory root, std::string path) {
    path_ = std::move(path);
    push(std::move(root), path_.size());

    while (!levels_.empty()) {
      Level& top = levels_.back();
      if (top.cursor == top.end) {
        pop();
        continue;
      }
      const Listing::Entry entry = listing_.at(top.cursor);
      top.cursor = entry.next;
      const std::string_view name = entry.name;
      // "." and ".." fall under the exclusion of names beginning with '.'.
      if (isExcludedName(name)) continue;

      EntryType type = entry.type;
      if (type == EntryType::Unknown) type = topDirectory().entryType(name.data());
      if (type == EntryType::Regular) {
        if (name == kProfileName) found_.push_back(path_);
      } else if (type == EntryType::Directory) {
        // A subdirectory without subdirectories or a profile adds nothing: spare its listing.
        if (!probe_.holdsNeither(topDirectory(), name.data(), kProfileFile)) enter(name);
      }
    }
  }

 private:
  struct Level {
    Directory directory;  // closed while outside the window of open levels
    std::size_t begin;    // this directory's records in the listing
    std::size_t end;
    std::size_t cursor;
    std::size_t nameStart;   // this directory's name in path_
    std::size_t pathLength;  // path_ up to and including that name
  };

  // The directory being listed, reopened when it was closed.
  const Directory& topDirectory() {
    const std::size_t index = levels_.size() - 1;
    Level& level = levels_[index];
    if (!level.directory.isOpen()) {
      level.directory = reopen(index);
      lowestOpen_ = index;
    }
    return level.directory;
  }

  // Opens the directory of `levels_[index]` again from the root, one level at a time, none
  // of them through a link.
  Directory reopen(std::size_t index) const {
    Directory current;
    const Directory* parent = &levels_.front().directory;
    for (std::size_t level = 1; level <= index; ++level) {
      const Level& at = levels_[level];
      const std::string name(path_, at.nameStart, at.pathLength - at.nameStart);
      current = parent->openChild(name.c_str());
      if (!current.isOpen()) return current;
      parent = &current;
    }
    return current;
  }

  // `name` lies in the listing, where a NUL ends it.
  void enter(std::string_view name) {
    Directory directory = topDirectory().openChild(name.data());
    if (!directory.isOpen()) return;
    if (path_.back() != '/') path_.push_back('/');
    const std::size_t nameStart = path_.size();
    path_.append(name);
    push(std::move(directory), nameStart);
  }

  void push(Directory directory, std::size_t nameStart) {
    const std::size_t index = levels_.size();
    const std::size_t begin = listing_.size();
    listing_.append(directory);
    levels_.push_back(
        {std::move(directory), begin, listing_.size(), begin, nameStart, path_.size()});
    if (index == 0) return;
    // Open non-root levels always form the range [lowestOpen_, top].
    if (lowestOpen_ > index - 1) lowestOpen_ = index;
    while (index - lowestOpen_ + 1 > kMaxOpenLevels) levels_[lowestOpen_++].directory.close();
  }

  void pop() {
    listing_.truncate(levels_.back().begin);
    levels_.pop_back();
    if (!levels_.empty()) path_.resize(levels_.back().pathLength);
  }

  std::vector<std::string>& found_;
  const LeafProbe probe_;
  std::vector<Level> levels_;
  Listing listing_;
  std::string path_;
  std::size_t lowestOpen_ = 1;
};

std::vector<std::string> walkDirectory(const std::string& root) {
  std::vector<std::string> found;
  Directory directory = Directory::open(root);
  if (!directory.isOpen()) return found;
  std::string path = root;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  Walker walker(found, directory);
  walker.run(std::move(directory), std::move(path));
  return found;
}

}  // namespace

std::vector<std::string> walkWorkspace(std::string_view root) {
  std::vector<std::string> found;
  if (isExcludedPath(root)) return found;
  const std::string rootText(root);
  const utils::fs::EntryType type = utils::fs::typeOf(rootText);
  if (type == utils::fs::EntryType::Regular) {
    const std::size_t slash = root.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? root : root.substr(slash + 1);
    if (name == kProfileName) found.push_back(utils::uri::parentPath(root).value_or(""));
    return found;
  }
  if (type == utils::fs::EntryType::Directory) found = walkDirectory(rootText);
  return found;
}

}  // namespace quorvel::project
