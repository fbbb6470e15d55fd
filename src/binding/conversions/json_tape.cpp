#include "binding/conversions/json_tape.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>

#include "binding/conversions/small_key_map.h"
#include "platform/platform.h"
#include "utils/json/json5_parser.h"
#include "utils/unicode/ascii.h"
#include "utils/utf8.h"

namespace quorvel::binding {

namespace {

using utils::json::JsonValue;

// Texts from this size on have their tape's room taken at once.
constexpr std::size_t kReservedFrom = std::size_t{1} << 20;

// Well below the engine's longest string, so that each pool can be made.
constexpr std::size_t kMostPoolUnits = std::size_t{1} << 28;

// The room a large tape leaves in front of its value for the key and shape tables: more than
// the tables of most documents take.
constexpr std::size_t kFrontRoom = std::size_t{16} << 10;

// The room a tape reckoned from a tree leaves for the ASCII texts of its keys.
constexpr std::size_t kKeyRoom = std::size_t{4} << 10;

// How many integers an op takes in the tape, itself included.
constexpr std::size_t widthOf(std::int32_t op) noexcept {
  switch (op) {
    case kTapeAsciiText:
    case kTapeOtherText:
      return 3;
    case kTapeArray:
    case kTapeObject:
      return 2;
    default:
      return 1;
  }
}

// Fresh mapped memory that is about to be filled is cheaper faulted in at once.
void faultInRoom(void* room, std::size_t bytes) noexcept {
  if (bytes >= utils::memory::kLargeBlockBytes) platform::prefault(room, bytes);
}

// Copies `text` to `out` when it is ASCII; whether it is. Up to 16 bytes are read and written
// a word or two at a time, the words overlapping when the text is shorter.
inline bool copyIfAscii(std::string_view text, char* out) noexcept {
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
    return ((head | tail) & kHighs) == 0;
  }
  if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
    return ((head | tail) & static_cast<std::uint32_t>(kHighs)) == 0;
  }
  if (!utils::unicode::isAscii(text)) return false;
  if (n != 0) std::memcpy(out, p, n);
  return true;
}

// A shape's signature: the length and bytes of each key in turn.
void appendToSignature(std::string& signature, std::string_view key) {
  const auto length = static_cast<std::uint32_t>(key.size());
  signature.append(reinterpret_cast<const char*>(&length), sizeof length);
  signature.append(key);
}

// What both writers share: the pools, the numbers, and the numbering of keys and shapes.
class TapeBuilder {
 public:
  // Room for `ops` ops, `numbers` numbers and `ascii` units of ASCII text; a large tape also
  // takes its room in front. When the sizes are exact, `faultIn` asks for the room at once
  // rather than a page at a time as it fills.
  void reserve(std::size_t ops, std::size_t numbers, std::size_t ascii, std::size_t other,
               bool faultIn) {
    const std::size_t front =
        ops * sizeof(std::int32_t) >= utils::memory::kLargeBlockBytes ? kFrontRoom : 0;
    tape_.ops.reserve(front + ops);
    tape_.ops.skip(front);
    tape_.opsBegin = front;
    tape_.numbers.reserve(numbers);
    tape_.ascii.reserve(ascii);
    tape_.other.reserve(other);
    if (faultIn) {
      faultInRoom(tape_.ops.data() + front, ops * sizeof(std::int32_t));
      faultInRoom(tape_.numbers.data(), numbers * sizeof(double));
      faultInRoom(tape_.ascii.data(), ascii);
    }
  }

  explicit TapeBuilder(const JsonShapeRegistry& registry) : registry_(registry) {
    tape_.firstShape = static_cast<std::int32_t>(registry.shapes.size());
    tape_.keyTable.push_back(0);
    tape_.shapeTable.push_back(0);
  }

  void number(double value) {
    tape_.ops.push_back(kTapeNumber);
    tape_.numbers.push_back(value);
  }

 protected:
  void text(std::string_view value) {
    // Most texts are short and ASCII: copied to the pool as they are checked.
    const std::size_t start = tape_.ascii.size();
    const std::size_t size = value.size();
    if (size <= kMostPoolUnits - start) {
      if (copyIfAscii(value, tape_.ascii.room(size))) {
        tape_.ascii.grow_by(size);
        tape_.ops.push_back(kTapeAsciiText, static_cast<std::int32_t>(start),
                            static_cast<std::int32_t>(start + size));
        return;
      }
      const std::int32_t otherStart = appendOther(value);
      if (otherStart < 0) {
        full_ = true;
        return;
      }
      tape_.ops.push_back(kTapeOtherText, otherStart,
                          static_cast<std::int32_t>(tape_.other.size()));
      return;
    }
    const std::optional<Placed> placed = place(value);
    if (!placed) {
      full_ = true;
      return;
    }
    tape_.ops.push_back(placed->ascii ? kTapeAsciiText : kTapeOtherText, placed->start,
                        placed->end);
  }

  // The number of the shape with `signature`, entering it and its new keys in the tape.
  std::int32_t shapeOf(const std::string& signature) {
    // When the registry starts over, the decoder forgets its templates.
    if (tape_.firstShape > 0) {
      if (const auto found = registry_.shapes.find(signature); found != registry_.shapes.end()) {
        return found->second;
      }
    }
    const auto [entry, added] = tape_.newShapes.try_emplace(signature, 0);
    if (!added) return entry->second;
    // The keys are viewed in the map's copy of the signature, which stays put.
    const std::string_view stored = entry->first;
    const std::size_t sizeAt = tape_.shapeTable.size();
    tape_.shapeTable.push_back(0);
    std::int32_t size = 0;
    for (std::size_t at = 0; at < stored.size(); ++size) {
      std::uint32_t length = 0;
      std::memcpy(&length, stored.data() + at, sizeof length);
      at += sizeof length;
      tape_.shapeTable.push_back(keyIndex(stored.substr(at, length)));
      at += length;
    }
    tape_.shapeTable[sizeAt] = size;
    entry->second = tape_.firstShape + tape_.shapeTable[0]++;
    return entry->second;
  }

  // The tape, with the keys placed after the texts of the value; nullopt when the pools
  // would grow too long.
  std::optional<JsonTape> finish() {
    if (full_) return std::nullopt;
    for (const std::string_view key : keys_) {
      const std::optional<Placed> placed = place(key);
      if (!placed) return std::nullopt;
      tape_.keyTable.push_back(placed->ascii ? 0 : 1);
      tape_.keyTable.push_back(placed->start);
      tape_.keyTable.push_back(placed->end);
    }
    tape_.keyTable[0] = static_cast<std::int32_t>(keys_.size());
    return std::move(tape_);
  }

  JsonTape tape_;

 private:
  // Where a text went: its pool and its bounds there.
  struct Placed {
    bool ascii;
    std::int32_t start;
    std::int32_t end;
  };

  // Appends `text` to its pool; nullopt when the pool would grow too long.
  std::optional<Placed> place(std::string_view text) {
    const bool ascii = utils::unicode::isAscii(text);
    const std::int32_t start = ascii ? append(text) : appendOther(text);
    if (start < 0) return std::nullopt;
    return Placed{ascii, start,
                  static_cast<std::int32_t>(ascii ? tape_.ascii.size() : tape_.other.size())};
  }

  // Each pool gives the offset where the text starts, or -1 when it would grow too long.
  std::int32_t append(std::string_view value) {
    const std::size_t start = tape_.ascii.size();
    if (kMostPoolUnits - start < value.size()) return -1;
    tape_.ascii.append(value.data(), value.size());
    return static_cast<std::int32_t>(start);
  }

  std::int32_t appendOther(std::string_view value) {
    // Each byte makes at most one unit.
    const std::size_t start = tape_.other.size();
    const std::size_t units = utils::utf8::writeUtf16(value, tape_.other.room(value.size()));
    if (start + units > kMostPoolUnits) return -1;
    tape_.other.grow_by(units);
    return static_cast<std::int32_t>(start);
  }

  // The index of `key` in the key table, entering it on first use.
  std::int32_t keyIndex(std::string_view key) {
    if (const std::int32_t* known = indices_.find(key)) return *known;
    const auto index = static_cast<std::int32_t>(keys_.size());
    keys_.push_back(key);
    indices_.add(key, index);
    return index;
  }

  const JsonShapeRegistry& registry_;
  bool full_ = false;
  std::vector<std::string_view> keys_;  // by index, viewed in the signatures of newShapes
  SmallKeyMap<std::int32_t> indices_;
};

// Writes a tree, shapes numbered as their objects come, outermost first.
class TreeWriter : public TapeBuilder {
 public:
  using TapeBuilder::TapeBuilder;

  std::optional<JsonTape> run(const JsonValue& json, const utils::json::JsonCensus* census) {
    Room room;
    if (census != nullptr) {
      // What the text held: exactly what the tree holds, unless duplicate keys dropped some.
      room.ops = census->scalars * widthOf(kTapeNull) + census->numbers * widthOf(kTapeNumber) +
                 census->strings * widthOf(kTapeAsciiText) +
                 census->containers * widthOf(kTapeArray);
      room.numbers = census->numbers;
      room.ascii = census->stringBytes;
    } else {
      measure(json, room);
    }
    // The keys follow the texts of the value in the pool: room for those of most documents,
    // so that finishing does not copy the pool to grow it.
    reserve(room.ops, room.numbers, room.ascii + kKeyRoom, 0, true);
    write(json);
    return finish();
  }

 private:
  // What the tape of a value takes: its ops, its numbers, and at most this much ASCII text.
  struct Room {
    std::size_t ops = 0;
    std::size_t numbers = 0;
    std::size_t ascii = 0;
  };

  static void measure(const JsonValue& json, Room& room) {
    switch (json.kind()) {
      case JsonValue::Kind::Null:
      case JsonValue::Kind::Boolean:
        room.ops += widthOf(kTapeNull);
        return;
      case JsonValue::Kind::Double:
      case JsonValue::Kind::Signed:
      case JsonValue::Kind::Unsigned:
        // An unsigned number above 2^63 - 1 goes as a text: reckoned as a number, it needs
        // less room than it takes, which the buffers then grow for.
        room.ops += widthOf(kTapeNumber);
        room.numbers += 1;
        return;
      case JsonValue::Kind::String:
        room.ops += widthOf(kTapeAsciiText);
        room.ascii += json.asString().size();
        return;
      case JsonValue::Kind::Array:
        room.ops += widthOf(kTapeArray);
        for (const JsonValue& element : json.asArray()) measure(element, room);
        return;
      case JsonValue::Kind::Object:
        room.ops += widthOf(kTapeObject);
        for (const auto& member : json.asObject()) measure(member.value, room);
        return;
    }
  }

  void write(const JsonValue& json) {
    switch (json.kind()) {
      case JsonValue::Kind::Null:
        tape_.ops.push_back(kTapeNull);
        return;
      case JsonValue::Kind::Boolean:
        tape_.ops.push_back(json.asBoolean() ? kTapeTrue : kTapeFalse);
        return;
      case JsonValue::Kind::Double:
        number(json.asDouble());
        return;
      case JsonValue::Kind::Signed:
        number(static_cast<double>(json.asSigned()));
        return;
      case JsonValue::Kind::Unsigned: {
        const std::uint64_t value = json.asUnsigned();
        if (value <= static_cast<std::uint64_t>(INT64_MAX)) {
          number(static_cast<double>(static_cast<std::int64_t>(value)));
        } else {
          // Above 2^63 - 1 the decimal digits survive only as a string.
          text(std::to_string(value));
        }
        return;
      }
      case JsonValue::Kind::String:
        text(json.asString());
        return;
      case JsonValue::Kind::Array: {
        const utils::json::JsonArray elements = json.asArray();
        tape_.ops.push_back(kTapeArray);
        tape_.ops.push_back(static_cast<std::int32_t>(elements.size()));
        for (const JsonValue& element : elements) write(element);
        return;
      }
      case JsonValue::Kind::Object: {
        const utils::json::JsonObject members = json.asObject();
        const std::int32_t shape = shapeOfMembers(members);
        tape_.ops.push_back(kTapeObject);
        tape_.ops.push_back(shape);
        for (const auto& member : members) write(member.value);
        return;
      }
    }
  }

  // Objects of one shape mostly come in runs, or alternate with a few others of other
  // sizes: the last shape of each small size is checked key by key before any hashing.
  std::int32_t shapeOfMembers(utils::json::JsonObject members) {
    RecentShape* const recent =
        members.size() < recent_.size() ? &recent_[members.size()] : nullptr;
    if (recent != nullptr && recent->shape >= 0 &&
        std::equal(members.begin(), members.end(), recent->keys.begin(),
                   [](const utils::json::JsonMember& m, utils::json::JsonKey key) {
                     // A document read from text keeps one copy of a repeated key.
                     return m.key.sameCopy(key) || m.key.text() == key.text();
                   })) {
      return recent->shape;
    }
    signature_.clear();
    for (const auto& member : members) appendToSignature(signature_, member.key.text());
    const std::int32_t shape = shapeOf(signature_);
    if (recent != nullptr) {
      recent->keys.clear();
      for (const auto& member : members) recent->keys.push_back(member.key);
      recent->shape = shape;
    }
    return shape;
  }

  // The keys live in the value being written, which outlives the writer's run.
  struct RecentShape {
    std::vector<utils::json::JsonKey> keys;
    std::int32_t shape = -1;
  };

  std::string signature_;
  std::array<RecentShape, 9> recent_;
};

// The sink of the JSON5 parser that writes the tape as the text comes. An object's members
// are written in text order; when their keys do not come sorted and unique, closing the
// object moves their parts of the tape into key order, dropping all but the last of a key.
// An object's shape is known only when it closes, after those of the objects inside it: it
// is given a number of this document's shapes, and finishing renumbers them in tape order,
// which is the order TreeWriter meets them.
class StreamWriter : public TapeBuilder {
 public:
  using TapeBuilder::number;
  using TapeBuilder::TapeBuilder;

  void null() {
    ++elements_;
    tape_.ops.push_back(kTapeNull);
  }
  void boolean(bool b) {
    ++elements_;
    tape_.ops.push_back(b ? kTapeTrue : kTapeFalse);
  }
  void signedInteger(std::int64_t n) {
    ++elements_;
    TapeBuilder::number(static_cast<double>(n));
  }
  void number(double d) {
    ++elements_;
    TapeBuilder::number(d);
  }
  void string(std::string_view value) {
    ++elements_;
    text(value);
  }
  void key(std::string_view name) {
    members_.push_back({keyBytes_.size(), name.size(), marks()});
    keyBytes_.append(name);
  }
  void openArray() { open(kTapeArray); }
  void openObject() { open(kTapeObject); }

  void closeArray() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    tape_.ops[frame.op + 1] = static_cast<std::int32_t>(elements_);
    elements_ = frame.outerElements;
  }

  void closeObject() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    elements_ = frame.outerElements;
    if (matchesLastShape(frame.firstMember)) {
      tape_.ops[frame.op + 1] = lastShape_;
    } else {
      for (std::size_t i = frame.firstMember + 1; i < members_.size(); ++i) {
        if (!(keyOf(i - 1) < keyOf(i))) {
          sortMembers(frame.firstMember);
          break;
        }
      }
      signature_.clear();
      for (std::size_t i = frame.firstMember; i < members_.size(); ++i) {
        appendToSignature(signature_, keyOf(i));
      }
      tape_.ops[frame.op + 1] = localShape();
    }
    members_.resize(frame.firstMember);
    keyBytes_.resize(frame.firstKeyByte);
  }

  std::optional<JsonTape> run() {
    std::vector<std::int32_t> shapes(localSignatures_.size(), -1);
    TapeBuffer<std::int32_t>& ops = tape_.ops;
    for (std::size_t at = tape_.opsBegin; at < ops.size(); at += widthOf(ops[at])) {
      if (ops[at] != kTapeObject) continue;
      std::int32_t& shape = shapes[static_cast<std::size_t>(ops[at + 1])];
      if (shape < 0) shape = shapeOf(*localSignatures_[static_cast<std::size_t>(ops[at + 1])]);
      ops[at + 1] = shape;
    }
    return finish();
  }

 private:
  // How far the tape has grown.
  struct Marks {
    std::size_t ops;
    std::size_t numbers;
    std::size_t ascii;
    std::size_t other;
  };
  // A member of an open object: its key in keyBytes_, and where its value starts.
  struct Member {
    std::size_t keyAt;
    std::size_t keyLength;
    Marks at;
  };
  struct Frame {
    std::size_t op;
    std::size_t firstMember;
    std::size_t firstKeyByte;
    std::size_t outerElements;
  };

  [[nodiscard]] Marks marks() const noexcept {
    return {tape_.ops.size(), tape_.numbers.size(), tape_.ascii.size(), tape_.other.size()};
  }

  [[nodiscard]] std::string_view keyOf(std::size_t member) const noexcept {
    return std::string_view(keyBytes_).substr(members_[member].keyAt, members_[member].keyLength);
  }

  void open(JsonTapeOp op) {
    ++elements_;
    frames_.push_back({tape_.ops.size(), members_.size(), keyBytes_.size(), elements_});
    elements_ = 0;
    tape_.ops.push_back(op);
    tape_.ops.push_back(0);
  }

  // Rewrites the values of the members from `first` on in key order, the last of equal keys
  // kept, with their texts moved to match.
  void sortMembers(std::size_t first) {
    const std::size_t count = members_.size() - first;
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), first);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return keyOf(a) < keyOf(b); });
    const Marks start = members_[first].at;
    const Marks end = marks();
    const auto endOf = [&](std::size_t member) {
      return member + 1 < members_.size() ? members_[member + 1].at : end;
    };
    ops_.assign(tape_.ops.begin() + static_cast<std::ptrdiff_t>(start.ops), tape_.ops.end());
    numbers_.assign(tape_.numbers.begin() + static_cast<std::ptrdiff_t>(start.numbers),
                    tape_.numbers.end());
    ascii_.assign(tape_.ascii.begin() + start.ascii, tape_.ascii.end());
    other_.assign(tape_.other.begin() + start.other, tape_.other.end());
    tape_.ops.truncate(start.ops);
    tape_.numbers.truncate(start.numbers);
    tape_.ascii.truncate(start.ascii);
    tape_.other.truncate(start.other);
    sorted_.clear();
    for (std::size_t k = 0; k < count; ++k) {
      if (k + 1 < count && keyOf(order_[k]) == keyOf(order_[k + 1])) continue;
      const Member& member = members_[order_[k]];
      const Marks from = member.at;
      const Marks to = endOf(order_[k]);
      sorted_.push_back({member.keyAt, member.keyLength, marks()});
      const auto asciiShift = static_cast<std::int32_t>(tape_.ascii.size() - from.ascii);
      const auto otherShift = static_cast<std::int32_t>(tape_.other.size() - from.other);
      tape_.numbers.append(numbers_.data() + (from.numbers - start.numbers),
                           to.numbers - from.numbers);
      tape_.ascii.append(ascii_.data() + (from.ascii - start.ascii), to.ascii - from.ascii);
      tape_.other.append(other_.data() + (from.other - start.other), to.other - from.other);
      for (std::size_t at = from.ops - start.ops; at < to.ops - start.ops;
           at += widthOf(ops_[at])) {
        const std::int32_t op = ops_[at];
        tape_.ops.push_back(op);
        if (op == kTapeAsciiText || op == kTapeOtherText) {
          const std::int32_t shift = op == kTapeAsciiText ? asciiShift : otherShift;
          tape_.ops.push_back(ops_[at + 1] + shift);
          tape_.ops.push_back(ops_[at + 2] + shift);
        } else if (op == kTapeArray || op == kTapeObject) {
          tape_.ops.push_back(ops_[at + 1]);
        }
      }
    }
    members_.resize(first);
    members_.insert(members_.end(), sorted_.begin(), sorted_.end());
  }

  // Whether the members from `first` on have the keys of the last shape, in its order: then
  // they come sorted and unique, and the object has that shape.
  [[nodiscard]] bool matchesLastShape(std::size_t first) const noexcept {
    if (lastShape_ < 0) return false;
    const char* p = lastSignature_.data();
    const char* const end = p + lastSignature_.size();
    for (std::size_t i = first; i < members_.size(); ++i) {
      std::uint32_t length = 0;
      if (end - p < static_cast<std::ptrdiff_t>(sizeof length)) return false;
      std::memcpy(&length, p, sizeof length);
      p += sizeof length;
      const std::string_view key = keyOf(i);
      if (key.size() != length || static_cast<std::size_t>(end - p) < length ||
          std::memcmp(p, key.data(), length) != 0) {
        return false;
      }
      p += length;
    }
    return p == end;
  }

  // This document's number for the shape with signature_.
  std::int32_t localShape() {
    if (lastShape_ >= 0 && signature_ == lastSignature_) return lastShape_;
    const auto [entry, added] =
        localShapes_.try_emplace(signature_, static_cast<std::int32_t>(localSignatures_.size()));
    if (added) localSignatures_.push_back(&entry->first);
    lastSignature_ = signature_;
    lastShape_ = entry->second;
    return lastShape_;
  }

  std::size_t elements_ = 0;  // values so far in the innermost open container
  std::vector<Frame> frames_;
  std::vector<Member> members_;
  std::string keyBytes_;
  std::string signature_;
  std::unordered_map<std::string, std::int32_t> localShapes_;
  std::vector<const std::string*> localSignatures_;
  std::string lastSignature_;
  std::int32_t lastShape_ = -1;
  // Room for sortMembers.
  std::vector<std::size_t> order_;
  std::vector<Member> sorted_;
  utils::memory::LargeVector<std::int32_t> ops_;
  utils::memory::LargeVector<double> numbers_;
  utils::memory::LargeBasicString<char> ascii_;
  utils::memory::LargeBasicString<char16_t> other_;
};

}  // namespace

std::optional<JsonTape> tapeOf(const JsonValue& json, const JsonShapeRegistry& registry,
                               const utils::json::JsonCensus* census) {
  return TreeWriter(registry).run(json, census);
}

utils::Expected<std::optional<JsonTape>, utils::json::Json5Error> tapeOfJson5(
    std::string_view text, const JsonShapeRegistry& registry) {
  StreamWriter writer(registry);
  // A large text's tape takes room in proportion: about one op per four bytes of text, and
  // no more text in either pool than the text has bytes. Room never touched costs no memory.
  if (text.size() >= kReservedFrom) {
    writer.reserve(text.size() / 4, 0, text.size(), text.size(), false);
  }
  if (auto error = utils::json::parseJson5Into(text, writer)) {
    return utils::unexpected(std::move(*error));
  }
  return writer.run();
}

}  // namespace quorvel::binding
