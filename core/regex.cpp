/*
 * Implements a small byte-oriented regular-expression engine. Parser turns the pattern into a Node
 * tree, and Emitter flattens that tree into CRegex instructions. Search runs the program by
 * stepping all live threads together, one text byte at a time, so it never backtracks and its work
 * grows with text length times program size. Threads are kept in priority order, which gives
 * greedy or lazy repeats and left-first alternation their usual preference. Each thread carries
 * its own group slots, two per group, with group 0 being the whole match. ReplaceAll repeats
 * Search across the text and expands $-references in a format.
 */
#include "core/regex.h"

#include <cstdint>
#include <utility>

namespace core {
namespace {

// The instruction set. Each comment names what the instruction's x and y operands hold.
enum Op : uint8_t {
  kByte,  // x: the byte
  kAny,   // any byte but a line end
  kClass,  // x: the class
  kSplit,  // go on at x, and with less priority at y
  kJump,   // x: where
  kSave,   // x: the slot that takes the position
  kBegin,
  kEnd,
  kWordBoundary,
  kNotWordBoundary,
  kMatch,
};

// Limits that keep a hostile pattern's machine small and its parse shallow.
const size_t kMostInstructions = 20000;
// A group nested more than 64 levels deep, or a {m,n} count above 1000, fails the parse.
// kUnbounded marks a repeat that has no upper count.
const int kDeepest = 64;
const uint32_t kMostRepeats = 1000;
const int64_t kUnbounded = -1;

// One parse-tree node. Group and Repeat hold exactly one child; Sequence and Alternation hold any
// number. A Repeat keeps its bounds in least and most, with most set to -1 when unbounded.
struct Node {
  enum Kind { Empty, Byte, Any, Class, Begin, End, WordBoundary, NotWordBoundary, Sequence,
              Alternation, Repeat, Group };
  Kind kind = Empty;
  uint32_t value = 0;  // the byte, the class or the group
  uint32_t least = 0;
  int64_t most = 0;
  bool greedy = true;
  std::vector<Node> children;
};

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsWord(uint8_t c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// Matches the blank and the bytes 9 to 13, which are \t, \n, \v, \f and \r.
bool IsSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
int HexValue(uint8_t c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A set of the 256 byte values.
struct ByteSet {
  uint64_t words[4] = {};
  // Bit c lives in word c/64 at position c%64; for example 'A' (65) is bit 1 of words[1].
  void Add(uint8_t c) { words[c >> 6] |= uint64_t(1) << (c & 63); }
  bool Has(uint8_t c) const { return (words[c >> 6] >> (c & 63)) & 1; }
  // Adds every byte whose test result equals wanted; wanted false builds the negated sets \D, \W
  // and \S.
  void AddWhere(bool (*test)(uint8_t), bool wanted) {
    for (int c = 0; c < 256; ++c)
      if (test(static_cast<uint8_t>(c)) == wanted) Add(static_cast<uint8_t>(c));
  }
};

class Parser {
 public:
  Parser(const std::string& pattern, std::vector<uint64_t>* classes)
      : p_(pattern), classes_(classes) {}

  // The whole pattern must be consumed. A stray ')' ends Alternatives early, and the parse then
  // fails here.
  bool Parse(Node* root, uint32_t* groups) {
    if (!Alternatives(root, 0) || at_ != p_.size()) return false;
    *groups = groups_;
    return true;
  }

 private:
  bool More() const { return at_ < p_.size(); }
  uint8_t Peek() const { return static_cast<uint8_t>(p_[at_]); }
  bool Take(char c) {
    if (!More() || p_[at_] != c) return false;
    ++at_;
    return true;
  }

  bool Alternatives(Node* out, int depth) {
    // Depth grows by one per group, so nesting past 64 groups fails instead of exhausting the
    // stack.
    if (depth > kDeepest) return false;
    Node first;
    if (!Sequence(&first, depth)) return false;
    // A single branch is returned as it is, without an Alternation node around it.
    if (!More() || Peek() != '|') {
      *out = std::move(first);
      return true;
    }
    out->kind = Node::Alternation;
    out->children.push_back(std::move(first));
    while (Take('|')) {
      Node next;
      if (!Sequence(&next, depth)) return false;
      out->children.push_back(std::move(next));
    }
    return true;
  }

  bool Sequence(Node* out, int depth) {
    out->kind = Node::Sequence;
    // A sequence ends at '|' or ')' and may be empty, as in "a|" or "()".
    while (More() && Peek() != '|' && Peek() != ')') {
      Node atom;
      if (!Atom(&atom, depth) || !Quantifier(&atom)) return false;
      out->children.push_back(std::move(atom));
    }
    return true;
  }

  bool Atom(Node* out, int depth) {
    const uint8_t c = Peek();
    ++at_;
    switch (c) {
      case '(': {
        if (Take('?')) {
          // A (?:...) group takes no number and yields its inner node directly. Any other (? form
          // fails.
          if (!Take(':')) return false;  // look-arounds are not run here
        } else {
          out->kind = Node::Group;
          // Groups are numbered from 1 in the order of their opening parentheses.
          out->value = ++groups_;
        }
        Node inner;
        if (!Alternatives(&inner, depth + 1) || !Take(')')) return false;
        if (out->kind != Node::Group) {
          *out = std::move(inner);
          return true;
        }
        out->children.push_back(std::move(inner));
        return true;
      }
      case '[': return ClassAtom(out);
      case '.': out->kind = Node::Any; return true;
      case '^': out->kind = Node::Begin; return true;
      case '$': out->kind = Node::End; return true;
      case '\\': return Escape(out);
      case '*': case '+': case '?': case '{': return false;  // nothing to repeat
      default:
        out->kind = Node::Byte;
        out->value = c;
        return true;
    }
  }

  // Reads a decimal count and fails as soon as the count passes 1000, so a long run of digits
  // cannot overflow; "1001" fails at its fourth digit.
  bool Count(uint32_t* value) {
    if (!More() || !IsDigit(Peek())) return false;
    uint32_t n = 0;
    while (More() && IsDigit(Peek())) {
      n = n * 10 + (Peek() - '0');
      ++at_;
      if (n > kMostRepeats) return false;
    }
    *value = n;
    return true;
  }

  bool Quantifier(Node* atom) {
    if (!More()) return true;
    uint32_t least = 0;
    int64_t most = 0;
    switch (Peek()) {
      case '*': ++at_; most = kUnbounded; break;
      case '+': ++at_; least = 1; most = kUnbounded; break;
      case '?': ++at_; most = 1; break;
      // {3} means exactly 3, {3,} means at least 3 with no upper bound, and {3,5} means 3 to 5. An
      // upper bound below the lower one fails.
      case '{': {
        ++at_;
        if (!Count(&least)) return false;
        most = least;
        if (Take(',')) {
          most = kUnbounded;
          uint32_t upper = 0;
          if (More() && IsDigit(Peek())) {
            if (!Count(&upper) || upper < least) return false;
            most = upper;
          }
        }
        if (!Take('}')) return false;
        break;
      }
      default: return true;
    }
    // Anchors and word boundaries cannot be repeated, so "^*" fails.
    switch (atom->kind) {
      case Node::Begin: case Node::End: case Node::WordBoundary: case Node::NotWordBoundary:
        return false;
      default: break;
    }
    Node repeat;
    repeat.kind = Node::Repeat;
    repeat.least = least;
    repeat.most = most;
    // A trailing '?' makes the repeat lazy, so "a*?" prefers fewer copies.
    repeat.greedy = !Take('?');
    repeat.children.push_back(std::move(*atom));
    *atom = std::move(repeat);
    return true;
  }

  // An escape that stands for one byte, inside a class or out; -1 when the
  // escape is not one, -2 when it is malformed.
  int ByteEscape(uint8_t c) {
    switch (c) {
      case 't': return '\t';
      case 'n': return '\n';
      case 'r': return '\r';
      case 'f': return '\f';
      case 'v': return '\v';
      // \0 is the zero byte only when no digit follows it; "\01" fails.
      case '0': return More() && IsDigit(Peek()) ? -2 : 0;
      case 'x': {
        // \x takes exactly two hex digits, so \x41 gives 65.
        if (at_ + 2 > p_.size()) return -2;
        const int hi = HexValue(p_[at_]), lo = HexValue(p_[at_ + 1]);
        if (hi < 0 || lo < 0) return -2;
        at_ += 2;
        return hi * 16 + lo;
      }
      case 'u': {
        if (at_ + 4 > p_.size()) return -2;
        int value = 0;
        for (int k = 0; k < 4; ++k) {
          const int digit = HexValue(p_[at_ + k]);
          if (digit < 0) return -2;
          value = value * 16 + digit;
        }
        if (value > 0xFF) return -2;  // the text is matched byte by byte
        at_ += 4;
        return value;
      }
      case 'c': {
        if (!More()) return -2;
        const uint8_t letter = Peek();
        if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return -2;
        ++at_;
        // \c followed by a letter gives the letter's code mod 32. \cJ (74) and \cj (106) both give
        // 10.
        return letter % 32;
      }
      // Any other escape gives -1, and the caller then takes the escaped byte itself, so \.
      // matches a dot.
      default: return -1;
    }
  }

  // \d \D \w \W \s \S into set; false when c is none of them.
  static bool SetEscape(uint8_t c, ByteSet* set) {
    switch (c) {
      case 'd': set->AddWhere(IsDigit, true); return true;
      case 'D': set->AddWhere(IsDigit, false); return true;
      case 'w': set->AddWhere(IsWord, true); return true;
      case 'W': set->AddWhere(IsWord, false); return true;
      case 's': set->AddWhere(IsSpace, true); return true;
      case 'S': set->AddWhere(IsSpace, false); return true;
      default: return false;
    }
  }

  bool Escape(Node* out) {
    if (!More()) return false;
    const uint8_t c = Peek();
    ++at_;
    if (c == 'b' || c == 'B') {
      out->kind = c == 'b' ? Node::WordBoundary : Node::NotWordBoundary;
      return true;
    }
    if (IsDigit(c) && c != '0') return false;  // back references are not run here
    ByteSet set;
    if (SetEscape(c, &set)) return AddClass(set, out);
    const int byte = ByteEscape(c);
    if (byte == -2) return false;
    out->kind = Node::Byte;
    out->value = byte >= 0 ? static_cast<uint32_t>(byte) : c;
    return true;
  }

  // One member of a class: a byte (into *byte) or a named set (into set).
  bool ClassMember(ByteSet* set, int* byte) {
    *byte = -1;
    if (!More()) return false;
    const uint8_t c = Peek();
    ++at_;
    if (c != '\\') {
      *byte = c;
      return true;
    }
    if (!More()) return false;
    const uint8_t e = Peek();
    ++at_;
    if (SetEscape(e, set)) return true;
    // Inside a class, \b is the backspace byte (8), not a word boundary.
    if (e == 'b') {
      *byte = '\b';
      return true;
    }
    const int escaped = ByteEscape(e);
    if (escaped == -2) return false;
    *byte = escaped >= 0 ? escaped : e;
    return true;
  }

  bool ClassAtom(Node* out) {
    const bool negated = Take('^');
    ByteSet set;
    while (More() && Peek() != ']') {
      int low = -1;
      if (!ClassMember(&set, &low)) return false;
      // A dash starts a range only after a single byte and before another member. In "[a-]" or
      // "[\d-z]" the dash is a literal member.
      if (low < 0 || !More() || Peek() != '-' || at_ + 1 >= p_.size() || p_[at_ + 1] == ']') {
        if (low >= 0) set.Add(static_cast<uint8_t>(low));
        continue;
      }
      ++at_;  // the range's dash
      int high = -1;
      // The upper end of a range must be a single byte not below the lower end, so "[z-a]" and
      // "[a-\d]" fail.
      if (!ClassMember(&set, &high) || high < 0 || high < low) return false;
      for (int b = low; b <= high; ++b) set.Add(static_cast<uint8_t>(b));
    }
    if (!Take(']')) return false;
    if (negated)
      for (uint64_t& word : set.words) word = ~word;
    return AddClass(set, out);
  }

  bool AddClass(const ByteSet& set, Node* out) {
    out->kind = Node::Class;
    // Classes are stored flat at four words each, so class n starts at index 4n; Consumes reads
    // the same layout.
    out->value = static_cast<uint32_t>(classes_->size() / 4);
    classes_->insert(classes_->end(), set.words, set.words + 4);
    return true;
  }

  const std::string& p_;
  std::vector<uint64_t>* classes_;
  size_t at_ = 0;
  uint32_t groups_ = 0;
};

// Flattens the tree into instructions and fails once the program would pass kMostInstructions.
// Counts multiply the program's size: "(ab){3}" emits the group three times.
class Emitter {
 public:
  explicit Emitter(std::vector<CRegex::Instruction>* program) : program_(program) {}

  bool Emit(const Node& node) {
    switch (node.kind) {
      case Node::Empty: return true;
      case Node::Byte: return Add(kByte, node.value);
      case Node::Any: return Add(kAny);
      case Node::Class: return Add(kClass, node.value);
      case Node::Begin: return Add(kBegin);
      case Node::End: return Add(kEnd);
      case Node::WordBoundary: return Add(kWordBoundary);
      case Node::NotWordBoundary: return Add(kNotWordBoundary);
      case Node::Sequence:
        for (const Node& child : node.children)
          if (!Emit(child)) return false;
        return true;
      case Node::Group:
        // Group n saves its start in slot 2n and its end in slot 2n+1.
        return Add(kSave, 2 * node.value) && Emit(node.children[0]) &&
               Add(kSave, 2 * node.value + 1);
      case Node::Alternation: return Alternatives(node);
      case Node::Repeat: return Repeat(node);
    }
    return false;
  }

 private:
  uint32_t Here() const { return static_cast<uint32_t>(program_->size()); }

  bool Add(uint8_t op, uint32_t x = 0, uint32_t y = 0) {
    if (program_->size() >= kMostInstructions) return false;
    program_->push_back(CRegex::Instruction{op, x, y});
    return true;
  }

  // A split whose choices Aim fills in once the other one is known.
  bool Split(uint32_t* at) {
    *at = Here();
    return Add(kSplit);
  }
  // The split goes on at the next instruction and at other, the next first
  // when nextFirst.
  void Aim(uint32_t split, bool nextFirst, uint32_t other) {
    CRegex::Instruction& i = (*program_)[split];
    // Whichever target is stored in x is followed first, so nextFirst gives the next instruction
    // the higher priority.
    i.x = nextFirst ? split + 1 : other;
    i.y = nextFirst ? other : split + 1;
  }

  // Given "a|b" starting at pc 10, this emits 10 split(11,13), 11 byte a, 12 jump 14, 13 byte b.
  // Each branch except the last sits behind a split that prefers it, and the jumps are patched to
  // the end once that end is known.
  bool Alternatives(const Node& node) {
    std::vector<uint32_t> jumps;
    for (size_t k = 0; k < node.children.size(); ++k) {
      const bool last = k + 1 == node.children.size();
      uint32_t split = 0;
      if (!last && !Split(&split)) return false;
      if (!Emit(node.children[k])) return false;
      if (last) break;
      jumps.push_back(Here());
      if (!Add(kJump)) return false;
      Aim(split, true, Here());
    }
    for (uint32_t jump : jumps) (*program_)[jump].x = Here();
    return true;
  }

  // Emits the body least times, then adds the optional part. An unbounded repeat becomes a loop of
  // split, body and jump back to the split. A bounded one gets most-least optional copies, each
  // behind a split. For greedy "a{1,3}" this is byte a, split, byte a, split, byte a, with both
  // splits aiming past the last copy.
  bool Repeat(const Node& node) {
    const Node& body = node.children[0];
    for (uint32_t k = 0; k < node.least; ++k)
      if (!Emit(body)) return false;
    if (node.most == kUnbounded) {
      uint32_t split = 0;
      if (!Split(&split) || !Emit(body) || !Add(kJump, split)) return false;
      Aim(split, node.greedy, Here());
      return true;
    }
    std::vector<uint32_t> splits;
    for (int64_t k = node.least; k < node.most; ++k) {
      uint32_t split = 0;
      if (!Split(&split) || !Emit(body)) return false;
      splits.push_back(split);
    }
    for (uint32_t split : splits) Aim(split, node.greedy, Here());
    return true;
  }

  std::vector<CRegex::Instruction>* program_;
};

// The threads of one step: their instructions in order of priority and the
// group slots of each.
struct Threads {
  // The pcs list, in priority order. slots holds slotCount values per pc, laid out in the same
  // order.
  std::vector<uint32_t> pcs;
  std::vector<int64_t> slots;
  // Stamping each pc with a generation means a list can be cleared without a pass over seen.
  std::vector<uint64_t> seen;  // the generation that last added each pc
  uint64_t generation = 0;
};

}  // namespace

bool CRegex::Compile(const std::string& pattern) {
  program_.clear();
  classes_.clear();
  groups_ = 0;
  Node root;
  Parser parser(pattern, &classes_);
  // Any failure leaves the program empty, and Search refuses an empty program.
  const bool parsed = parser.Parse(&root, &groups_);
  // The whole match is group 0: save its start, run the pattern, save its end.
  program_.push_back(Instruction{kSave, 0, 0});
  Emitter emitter(&program_);
  // The +2 leaves room within the limit for the closing save and the match instruction.
  if (!parsed || !emitter.Emit(root) || program_.size() + 2 > kMostInstructions) {
    program_.clear();
    classes_.clear();
    groups_ = 0;
    return false;
  }
  program_.push_back(Instruction{kSave, 1, 0});
  program_.push_back(Instruction{kMatch, 0, 0});
  return true;
}

namespace {

// One entry of the exploring stack: an instruction to follow, or (pc
// kRestore) a slot to put back once what followed its save is explored.
struct Step {
  uint32_t pc;
  uint32_t slot;
  int64_t old;
};
// A pc value no program reaches, which marks a slot-restore step.
const uint32_t kRestore = UINT32_MAX;

struct Machine {
  const std::vector<CRegex::Instruction>& program;
  const std::vector<uint64_t>& classes;
  const std::string& text;
  size_t slotCount;

  bool WordAt(size_t pos) const {
    return pos < text.size() && IsWord(static_cast<uint8_t>(text[pos]));
  }
  bool Holds(uint8_t op, size_t pos) const {
    switch (op) {
      case kBegin: return pos == 0;
      case kEnd: return pos == text.size();
      default: {
        // A boundary is where the word-ness of the byte before pos differs from that at pos. Both
        // ends of the text count as non-word, so \b holds at 0 before "ab".
        const bool boundary = (pos > 0 && WordAt(pos - 1)) != WordAt(pos);
        return op == kWordBoundary ? boundary : !boundary;
      }
    }
  }

  // Follows the jumps, splits, saves and assertions from pc at pos and adds
  // the threads that wait for a byte (or match) to list, in priority order.
  // An explicit stack: the program, not the text, bounds its depth.
  void Add(Threads* list, uint32_t pc, const int64_t* slots, size_t pos,
           std::vector<int64_t>* work, std::vector<Step>* stack) const {
    // work holds the slots along the path being followed. Each save pushes a restore step, so the
    // other branch of an earlier split sees the values from before that save.
    work->assign(slots, slots + slotCount);
    stack->clear();
    stack->push_back({pc, 0, 0});
    while (!stack->empty()) {
      const Step top = stack->back();
      stack->pop_back();
      if (top.pc == kRestore) {
        (*work)[top.slot] = top.old;
        continue;
      }
      const uint32_t at = top.pc;
      // A pc already reached in this generation is skipped, because the first path to reach it has
      // higher priority. This also ends loops that consume no byte, as in "(a*)*".
      if (list->seen[at] == list->generation) continue;
      list->seen[at] = list->generation;
      const CRegex::Instruction& i = program[at];
      switch (i.op) {
        case kJump: stack->push_back({i.x, 0, 0}); break;
        case kSplit:
          // y is pushed first so that x is popped and followed first, which keeps x's threads
          // ahead in the list.
          stack->push_back({i.y, 0, 0});
          stack->push_back({i.x, 0, 0});
          break;
        case kSave:
          stack->push_back({kRestore, i.x, (*work)[i.x]});
          (*work)[i.x] = static_cast<int64_t>(pos);
          stack->push_back({at + 1, 0, 0});
          break;
        case kBegin: case kEnd: case kWordBoundary: case kNotWordBoundary:
          if (Holds(i.op, pos)) stack->push_back({at + 1, 0, 0});
          break;
        // What remains here are byte, any, class and match instructions. They wait in the list
        // together with the slots this path gave them.
        default:
          list->pcs.push_back(at);
          list->slots.insert(list->slots.end(), work->begin(), work->end());
          break;
      }
    }
  }

  bool Consumes(const CRegex::Instruction& i, uint8_t c) const {
    switch (i.op) {
      case kByte: return c == i.x;
      // '.' excludes only \n and \r.
      case kAny: return c != '\n' && c != '\r';
      case kClass: return (classes[4 * i.x + (c >> 6)] >> (c & 63)) & 1;
      default: return false;
    }
  }
};

}  // namespace

bool CRegex::Search(const std::string& text, size_t from, bool anchored, bool notEmpty,
                    std::vector<int64_t>* slots) const {
  // Without a successful Compile, or with a start past the end of the text, nothing matches.
  if (program_.empty() || from > text.size()) return false;
  const size_t slotCount = 2 * (static_cast<size_t>(groups_) + 1);
  Machine machine{program_, classes_, text, slotCount};
  Threads lists[2];
  for (Threads& list : lists) list.seen.assign(program_.size(), 0);
  uint64_t generation = 0;
  Threads* current = &lists[0];
  Threads* next = &lists[1];
  current->generation = ++generation;
  // Every slot starts at -1, meaning not set, for each new start position.
  const std::vector<int64_t> fresh(slotCount, -1);
  std::vector<int64_t> work;
  std::vector<Step> stack;
  bool matched = false;
  for (size_t pos = from;; ++pos) {
    // A thread starting at pos is added after the surviving threads, so earlier starts keep
    // priority. No new starts are added once a match is found, or after from when anchored.
    if (!matched && (pos == from || !anchored))
      machine.Add(current, 0, fresh.data(), pos, &work, &stack);
    // The search stops when no thread is left and no new start can follow.
    if (current->pcs.empty() && (matched || anchored || pos >= text.size())) break;
    next->pcs.clear();
    next->slots.clear();
    next->generation = ++generation;
    for (size_t t = 0; t < current->pcs.size(); ++t) {
      const Instruction& i = program_[current->pcs[t]];
      const int64_t* own = &current->slots[t * slotCount];
      // The first match in priority order wins and cuts every thread below it. Threads above it
      // are already in next and can still replace the result with a longer match at a later step.
      if (i.op == kMatch) {
        // notEmpty skips a match whose start equals its end.
        if (notEmpty && own[0] == own[1]) continue;
        slots->assign(own, own + slotCount);
        matched = true;
        break;  // the threads after this one have less priority
      }
      if (pos < text.size() && machine.Consumes(i, static_cast<uint8_t>(text[pos])))
        machine.Add(next, current->pcs[t] + 1, own, pos + 1, &work, &stack);
    }
    std::swap(current, next);
    // At the end of the text no thread can consume a byte, so this pass was the last one that
    // could match.
    if (pos >= text.size()) break;
  }
  return matched;
}

// Replaces each non-overlapping match from left to right and copies the text between matches. In
// format, $$ gives a dollar, $& the match, $` the text since the previous match's end, and $' the
// rest of the text. $n or $nn gives a group, or nothing when the group is unset or beyond the
// count. Any other $ stays literal. With "x*" and format "-", "ab" becomes "-a-b-".
std::string CRegex::ReplaceAll(const std::string& text, const std::string& format) const {
  std::string out;
  std::vector<int64_t> slots;
  size_t from = 0, copied = 0;
  bool afterEmpty = false;
  while (from <= text.size()) {
    bool found = false;
    if (afterEmpty) {
      // After an empty match a longer one may start at the same place;
      // otherwise the search goes on from the next byte.
      found = Search(text, from, true, true, &slots);
      // If no non-empty match starts at the same place, the search moves on one byte. When that
      // place was already the end of the text, the loop stops.
      if (!found && from++ >= text.size()) break;
    }
    if (!found && !Search(text, from, false, false, &slots)) break;
    const size_t start = static_cast<size_t>(slots[0]), end = static_cast<size_t>(slots[1]);
    const size_t prefixStart = copied;
    out.append(text, copied, start - copied);
    for (size_t k = 0; k < format.size(); ++k) {
      const char c = format[k];
      if (c != '$' || k + 1 == format.size()) {
        out += c;
        continue;
      }
      const char n = format[k + 1];
      if (n == '$') {
        out += '$';
        ++k;
      } else if (n == '&') {
        out.append(text, start, end - start);
        ++k;
      } else if (n == '`') {
        out.append(text, prefixStart, start - prefixStart);
        ++k;
      } else if (n == '\'') {
        out.append(text, end, std::string::npos);
        ++k;
      } else if (IsDigit(static_cast<uint8_t>(n))) {
        size_t group = static_cast<size_t>(n - '0');
        ++k;
        // Two digits are taken when present, so with one group "$12" means group 12 and gives
        // nothing, not group 1 followed by '2'.
        if (k + 1 < format.size() && IsDigit(static_cast<uint8_t>(format[k + 1]))) {
          group = group * 10 + static_cast<size_t>(format[k + 1] - '0');
          ++k;
        }
        if (group <= groups_ && slots[2 * group] >= 0)
          out.append(text, static_cast<size_t>(slots[2 * group]),
                     static_cast<size_t>(slots[2 * group + 1] - slots[2 * group]));
      } else {
        out += '$';
      }
    }
    // The text up to this match's end has been handled; the next copy and the next search both
    // start from here.
    copied = end;
    afterEmpty = start == end;
    from = end;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

}  // namespace core
