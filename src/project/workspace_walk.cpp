#include "project/workspace_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "utils/fs/file_system.h"
#include "utils/uri/path.h"
#include "utils/utf8.h"

namespace quorvel::project {

namespace {

constexpr std::string_view kProfileName = "build-profile.json5";

// Descriptors held for the deepest directories on the walk's stack. Shallower ones are
// closed, so a deep tree cannot exhaust the process's descriptors, and reopened from the
// root if the walk climbs back to one that still has subdirectories to enter. Threads
// walking together share this budget, each keeping at least kMinOpenLevels.
constexpr std::size_t kMaxOpenLevels = 64;
constexpr std::size_t kMinOpenLevels = 16;
constexpr unsigned kMaxThreads = 4;
// Room offered to each getdents64 call; most directories are read in one call.
constexpr std::size_t kListingChunk = 32 * 1024;
// Longest relative path handed to one openat when a directory is reopened (below PATH_MAX).
constexpr std::size_t kMaxOpenPath = 4095;

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

class Descriptor {
 public:
  Descriptor() noexcept = default;
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  [[nodiscard]] int get() const noexcept { return fd_; }
  [[nodiscard]] bool isOpen() const noexcept { return fd_ >= 0; }
  void reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Raw getdents64 records of every directory on the stack, one directory after the other.
// Memory is not zeroed when it is offered to the kernel, which a std::vector would do.
class RecordArena {
 public:
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] const char* at(std::size_t offset) const noexcept { return data_.get() + offset; }

  char* reserveTail(std::size_t n) {
    if (capacity_ - size_ < n) {
      const std::size_t capacity = std::max(capacity_ * 2, size_ + n);
      std::unique_ptr<char[]> data(new char[capacity]);
      if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
      data_ = std::move(data);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }
  void commit(std::size_t n) noexcept { size_ += n; }
  void truncate(std::size_t n) noexcept { size_ = n; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct Record {
  std::string_view name;
  unsigned char type;
  std::size_t length;
};

Record recordAt(const char* p) noexcept {
  std::uint16_t length;
  std::memcpy(&length, p + offsetof(struct dirent64, d_reclen), sizeof length);
  unsigned char type;
  std::memcpy(&type, p + offsetof(struct dirent64, d_type), sizeof type);
  const char* name = p + offsetof(struct dirent64, d_name);
  const std::size_t room = length - offsetof(struct dirent64, d_name);
  return {std::string_view(name, ::strnlen(name, room)), type, length};
}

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

unsigned char direntTypeOf(mode_t mode) noexcept {
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISREG(mode)) return DT_REG;
  return DT_UNKNOWN;
}

// A directory whose remaining records one walker handed to another, and what walking them
// found. The records are walked in `path` as if by the walker that handed them over; its
// own findings go around them at the position recorded in its `handedOver`.
struct Task {
  Descriptor fd;
  std::string path;
  std::unique_ptr<char[]> records;  // none for the root: it is listed when walked
  std::size_t recordBytes = 0;
  std::vector<std::string> found;
  // (index into `found`, task): that task's findings come before found[index].
  std::vector<std::pair<std::size_t, Task*>> handedOver;
};

// The threads of one walk. The calling thread walks alone until the tree proves big; then
// helpers start, and whenever one waits for work a walker hands it the remaining records
// of the shallowest directory on its stack that still has a subdirectory to enter.
class Crew {
 public:
  Crew(unsigned threads, std::size_t parallelAfter) noexcept
      : wanted_(threads), parallelAfter_(parallelAfter) {}
  ~Crew() { joinAll(); }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // Walks `root` with the calling thread and any helpers; returns once all are done. An
  // exception in any thread comes out here, after every helper has been joined.
  void walk(Task& root);

  [[nodiscard]] bool started() const noexcept { return started_; }
  [[nodiscard]] std::size_t parallelAfter() const noexcept { return parallelAfter_; }
  [[nodiscard]] std::size_t window() const noexcept {
    return window_.load(std::memory_order_relaxed);
  }
  [[nodiscard]] bool wantsWork() const noexcept {
    return hungry_.load(std::memory_order_relaxed) > queued_.load(std::memory_order_relaxed);
  }

  // Only the calling thread's walker starts the helpers, before any other walker exists.
  void start() noexcept;
  // Takes ownership and queues the task for the next waiting thread.
  Task* post(std::unique_ptr<Task> task);

 private:
  void workLoop() noexcept;
  void runTask(Task& task) noexcept;
  void joinAll() noexcept;

  unsigned wanted_;  // 0 until start(): as many as the machine runs at once
  const std::size_t parallelAfter_;
  bool started_ = false;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> window_{kMaxOpenLevels};
  std::atomic<unsigned> hungry_{0};
  std::atomic<std::size_t> queued_{0};

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::unique_ptr<Task>> owned_;
  std::deque<Task*> queue_;
  unsigned busy_ = 1;  // the calling thread, from the start
  bool done_ = false;
  std::exception_ptr error_;
};

class Walker {
 public:
  Walker(Task& task, Crew* crew) noexcept : task_(task), crew_(crew) {}

  void run() {
    path_ = task_.path;
    push(std::move(task_.fd), path_.size());
    task_.records.reset();

    while (!levels_.empty()) {
      Level& top = levels_.back();
      if (top.cursor == top.end) {
        pop();
        continue;
      }
      const Record record = recordAt(arena_.at(top.cursor));
      top.cursor += record.length;
      const std::string_view name = record.name;
      // "." and ".." fall under the exclusion of names beginning with '.'.
      if (isExcludedName(name)) continue;

      unsigned char type = record.type;
      if (type == DT_UNKNOWN) {
        const std::string nameText(name);
        struct stat st;
        if (::fstatat(topDescriptor(), nameText.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = direntTypeOf(st.st_mode);
      }
      if (type == DT_REG) {
        if (name == kProfileName) task_.found.push_back(path_);
      } else if (type == DT_DIR) {
        enter(name);
      }
    }
  }

 private:
  struct Level {
    Descriptor fd;      // closed while outside the window of open levels
    std::size_t begin;  // this directory's records in the arena
    std::size_t end;
    std::size_t cursor;
    std::size_t nameStart;   // this directory's name in path_
    std::size_t pathLength;  // path_ up to and including that name
    std::size_t scanned;     // no subdirectory in the records between cursor and here
    Task* handedOver;        // took the records past `end`
  };

  // The descriptor of the directory being listed, reopened when it was closed.
  int topDescriptor() {
    const std::size_t index = levels_.size() - 1;
    Level& level = levels_[index];
    if (!level.fd.isOpen()) {
      level.fd = reopen(index);
      lowestOpen_ = index;
    }
    return level.fd.get();
  }

  // Opens the directory of `levels_[index]` again from the root. Components between are
  // directories the walk has just passed through; only the last one is refused as a link.
  Descriptor reopen(std::size_t index) const {
    const std::size_t start = levels_[1].nameStart;
    std::string_view rest(path_.data() + start, levels_[index].pathLength - start);
    int base = levels_.front().fd.get();
    Descriptor current;
    while (!rest.empty()) {
      std::size_t cut = rest.size();
      if (cut > kMaxOpenPath) {
        cut = rest.rfind('/', kMaxOpenPath);
        if (cut == std::string_view::npos || cut == 0) return {};
      }
      const std::string piece(rest.substr(0, cut));
      Descriptor next(::openat(base, piece.c_str(), kDirectoryFlags | O_NOFOLLOW));
      if (!next.isOpen()) return {};
      current = std::move(next);
      base = current.get();
      rest.remove_prefix(std::min(cut + 1, rest.size()));
    }
    return current;
  }

  void enter(std::string_view name) {
    const std::string nameText(name);
    Descriptor fd(::openat(topDescriptor(), nameText.c_str(), kDirectoryFlags | O_NOFOLLOW));
    if (!fd.isOpen()) return;
    if (path_.back() != '/') path_.push_back('/');
    const std::size_t nameStart = path_.size();
    path_.append(name);
    push(std::move(fd), nameStart);
    if (crew_ == nullptr) return;
    if (!crew_->started()) {
      if (++entered_ >= crew_->parallelAfter()) crew_->start();
    } else if (crew_->wantsWork()) {
      handOver();
    }
  }

  void push(Descriptor fd, std::size_t nameStart) {
    const std::size_t index = levels_.size();
    const std::size_t begin = arena_.size();
    if (index == 0 && task_.records) {
      std::memcpy(arena_.reserveTail(task_.recordBytes), task_.records.get(), task_.recordBytes);
      arena_.commit(task_.recordBytes);
    } else {
      readListing(fd.get());
    }
    levels_.push_back(
        {std::move(fd), begin, arena_.size(), begin, nameStart, path_.size(), begin, nullptr});
    if (index == 0) return;
    // Open non-root levels always form the range [lowestOpen_, top].
    if (lowestOpen_ > index - 1) lowestOpen_ = index;
    const std::size_t window = crew_ == nullptr ? kMaxOpenLevels : crew_->window();
    while (index - lowestOpen_ + 1 > window) levels_[lowestOpen_++].fd.reset();
  }

  void pop() {
    const Level& level = levels_.back();
    if (level.handedOver != nullptr) {
      task_.handedOver.emplace_back(task_.found.size(), level.handedOver);
    }
    arena_.truncate(level.begin);
    levels_.pop_back();
    if (!levels_.empty()) path_.resize(levels_.back().pathLength);
  }

  // Whether a record still to be walked in `level` may be a directory to enter.
  bool hasDirectoryAhead(Level& level) const noexcept {
    std::size_t offset = std::max(level.cursor, level.scanned);
    while (offset < level.end) {
      const Record record = recordAt(arena_.at(offset));
      if ((record.type == DT_DIR || record.type == DT_UNKNOWN) && !isExcludedName(record.name)) {
        level.scanned = offset;
        return true;
      }
      offset += record.length;
    }
    level.scanned = offset;
    return false;
  }

  // Gives the crew the rest of the shallowest directory that still has one to enter, as
  // it most likely holds the most work. Never the directory just entered: the walker would
  // be left with nothing, and a chain of single directories would pass from thread to
  // thread at every level.
  void handOver() {
    for (std::size_t index = 0; index + 1 < levels_.size(); ++index) {
      Level& level = levels_[index];
      if (!hasDirectoryAhead(level)) continue;
      Descriptor fd = level.fd.isOpen() ? Descriptor(::fcntl(level.fd.get(), F_DUPFD_CLOEXEC, 0))
                                        : reopen(index);
      if (!fd.isOpen()) return;
      auto task = std::make_unique<Task>();
      task->fd = std::move(fd);
      task->path.assign(path_, 0, level.pathLength);
      task->recordBytes = level.end - level.cursor;
      task->records = std::make_unique_for_overwrite<char[]>(task->recordBytes);
      std::memcpy(task->records.get(), arena_.at(level.cursor), task->recordBytes);
      level.handedOver = crew_->post(std::move(task));
      level.end = level.cursor;
      return;
    }
  }

  // A listing that fails part-way keeps the records read before the failure.
  void readListing(int fd) {
    for (;;) {
      char* tail = arena_.reserveTail(kListingChunk);
      const ssize_t n = ::getdents64(fd, tail, kListingChunk);
      if (n > 0) {
        arena_.commit(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        return;
      }
    }
  }

  Task& task_;
  Crew* crew_;
  std::vector<Level> levels_;
  RecordArena arena_;
  std::string path_;
  std::size_t lowestOpen_ = 1;
  std::size_t entered_ = 0;
};

void Crew::walk(Task& root) {
  runTask(root);
  workLoop();
  joinAll();
  if (error_) std::rethrow_exception(error_);
}

void Crew::start() noexcept {
  started_ = true;
  // Asking the machine costs a file read, paid only by trees big enough to share.
  if (wanted_ == 0) wanted_ = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
  if (wanted_ == 1) return;
  const auto windowFor = [](std::size_t threads) {
    return std::max(kMinOpenLevels, kMaxOpenLevels / threads);
  };
  window_.store(windowFor(wanted_), std::memory_order_relaxed);
  try {
    threads_.reserve(wanted_ - 1);
    while (threads_.size() + 1 < wanted_) threads_.emplace_back([this] { workLoop(); });
  } catch (...) {
    // Fewer helpers, or none: the threads there are walk it all.
  }
  window_.store(windowFor(threads_.size() + 1), std::memory_order_relaxed);
}

Task* Crew::post(std::unique_ptr<Task> task) {
  Task* posted = task.get();
  {
    const std::lock_guard lock(mutex_);
    owned_.push_back(std::move(task));
    queue_.push_back(posted);
    queued_.fetch_add(1, std::memory_order_relaxed);
  }
  wake_.notify_one();
  return posted;
}

void Crew::runTask(Task& task) noexcept {
  std::exception_ptr error;
  try {
    Walker(task, this).run();
  } catch (...) {
    error = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  --busy_;
  if (error && !error_) error_ = error;
  if (error || (busy_ == 0 && queue_.empty())) {
    done_ = true;
    wake_.notify_all();
  }
}

void Crew::workLoop() noexcept {
  std::unique_lock lock(mutex_);
  while (!done_) {
    if (queue_.empty()) {
      hungry_.fetch_add(1, std::memory_order_relaxed);
      wake_.wait(lock);
      hungry_.fetch_sub(1, std::memory_order_relaxed);
      continue;
    }
    Task* task = queue_.front();
    queue_.pop_front();
    queued_.fetch_sub(1, std::memory_order_relaxed);
    ++busy_;
    lock.unlock();
    runTask(*task);
    lock.lock();
  }
}

void Crew::joinAll() noexcept {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

// The findings of `root` and of the tasks handed over from it, in walk order.
std::vector<std::string> collect(Task& root) {
  struct Frame {
    Task* task;
    std::size_t next;
    std::size_t link;
  };
  std::vector<std::string> out;
  std::vector<Frame> stack{{&root, 0, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    Task& task = *frame.task;
    const bool linked = frame.link < task.handedOver.size();
    const std::size_t stop = linked ? task.handedOver[frame.link].first : task.found.size();
    while (frame.next < stop) out.push_back(std::move(task.found[frame.next++]));
    if (linked) {
      Task* child = task.handedOver[frame.link++].second;
      stack.push_back({child, 0, 0});
    } else {
      stack.pop_back();
    }
  }
  return out;
}

std::vector<std::string> walkDirectory(const std::string& root, const WalkOptions& options) {
  Task task;
  task.fd = Descriptor(::open(root.c_str(), kDirectoryFlags));
  if (!task.fd.isOpen()) return {};
  task.path = root;
  while (task.path.size() > 1 && task.path.back() == '/') task.path.pop_back();
  if (options.threads == 1) {
    Walker(task, nullptr).run();
    return std::move(task.found);
  }
  Crew crew(options.threads, options.parallelAfter);
  crew.walk(task);
  if (task.handedOver.empty()) return std::move(task.found);
  return collect(task);
}

}  // namespace

std::vector<std::string> walkWorkspace(std::string_view root) {
  return walkWorkspace(root, {});
}

std::vector<std::string> walkWorkspace(std::string_view root, const WalkOptions& options) {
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
  if (type == utils::fs::EntryType::Directory) found = walkDirectory(rootText, options);
  return found;
}

}  // namespace quorvel::project
