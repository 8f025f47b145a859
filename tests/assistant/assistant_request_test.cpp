// The assistant's reader of the launcher's bytes, fed from memory: the
// protocol's cases, then seeded damaged streams.
#include "assistant/assistant_request.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/progress_throttle.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/mutate.h"

namespace {

// The four bytes of value in memory order, little-endian on Windows, as the command word appears
// on the pipe.
std::string Word(uint32_t value) { return std::string(reinterpret_cast<char*>(&value), 4); }

// A zeroed record whose install folder holds a non-ASCII letter and a space, so the text's round
// trip is checked.
std::string Record(uint32_t command, uint32_t icons) {
  core::AssistantRecord record = {};
  record.command = command;
  core::SetField(record.chInstallFolder, L"C:\\Games\\Ä b");
  record.iconCount = icons;
  return std::string(reinterpret_cast<char*>(&record), sizeof record);
}

std::string Icon(const wchar_t* name, uint8_t action) {
  core::AssistantIconEntry entry = {};
  core::SetField(entry.Name, name);
  core::SetField(entry.Exec, L"bin\\game.exe");
  entry.Action = action;
  return std::string(reinterpret_cast<char*>(&entry), sizeof entry);
}

// Reads from bytes; reads past the end fail, as a closed pipe does.
class MemoryPipe {
 public:
  explicit MemoryPipe(std::string bytes) : bytes_(std::move(bytes)) {}
  assistant::ReadExactFunction Reader() {
    return [this](void* buffer, DWORD length) {
      // A read is all or nothing. A short read consumes what is left and fails, so after any
      // failure Left() is 0, as the cut-stream cases expect.
      if (bytes_.size() - offset_ < length) {
        offset_ = bytes_.size();
        return false;
      }
      std::memcpy(buffer, bytes_.data() + offset_, length);
      offset_ += length;
      return true;
    };
  }
  size_t Left() const { return bytes_.size() - offset_; }

 private:
  std::string bytes_;
  size_t offset_ = 0;
};

TEST(AssistantRequest, ProtocolCases) {
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t error;
    bool hasRecord;
    size_t icons;
    size_t left;  // bytes the reader must not touch
  };
  const std::string install = Word(1) + Record(1, 2) + Icon(L"Game", 1) + Icon(L"Old", 0);
  // The word is 4 bytes, a record 5148 and an icon 654. An unknown word leaves the whole 5148-byte
  // record unread. Word 2 takes the word alone and leaves the 4-byte tail.
  const Case cases[] = {
      {"InstallKB is the word alone", Word(2) + "tail", 0, false, 0, 4},
      {"icon count 0 is followed by nothing", Word(5) + Record(5, 0) + "tail", 0, true, 0, 4},
      {"record and two icons", install, 0, true, 2, 0},
      {"word 10 is unknown", Word(10) + Record(10, 0), core::UnknownPipeCmd, false, 0, 5148},
      {"word 0 is unknown", Word(0), core::UnknownPipeCmd, false, 0, 0},
      {"no word", "", core::CntReadPipe, false, 0, 0},
      {"half a word", "\x01\x00", core::CntReadPipe, false, 0, 0},
      {"short record", Word(1) + Record(1, 0).substr(0, 5000), core::CntReadPipe, false, 0, 0},
      {"an icon missing", install.substr(0, install.size() - 654), core::CntReadPipe, true, 1, 0},
      {"a short icon", install.substr(0, install.size() - 1), core::CntReadPipe, true, 1, 0},
  };
  for (const Case& c : cases) {
    MemoryPipe pipe(c.bytes);
    assistant::AssistantRequest request;
    EXPECT_EQ(assistant::ReadAssistantRequest(pipe.Reader(), request), c.error) << c.what;
    EXPECT_EQ(request.hasRecord, c.hasRecord) << c.what;
    EXPECT_EQ(request.icons.size(), c.icons) << c.what;
    EXPECT_EQ(pipe.Left(), c.left) << c.what;
  }
}

TEST(AssistantRequest, FieldsAndIconsAsSent) {
  MemoryPipe pipe(Word(1) + Record(1, 2) + Icon(L"Game", 1) + Icon(L"Old", 0));
  assistant::AssistantRequest request;
  ASSERT_EQ(assistant::ReadAssistantRequest(pipe.Reader(), request), 0u);
  EXPECT_EQ(request.command, 1u);
  EXPECT_EQ(core::FieldText(request.record.chInstallFolder), L"C:\\Games\\Ä b");
  EXPECT_EQ(core::FieldText(request.icons[0].Name), L"Game");
  EXPECT_EQ(request.icons[0].Action, core::kIconAdd);
  EXPECT_EQ(core::FieldText(request.icons[1].Name), L"Old");
  EXPECT_EQ(request.icons[1].Action, core::kIconDel);
  // The request keeps every byte it read: 4 + 5148 + 2 × 654 = 6460.
  EXPECT_EQ(request.bytes.size(), 4u + 5148u + 2u * 654u);
}

// Damaged streams never crash the reader; any stream shorter than its own
// command word and record and icon count announce gives CntReadPipe.
TEST(AssistantRequest, SeededDamage) {
  const std::string good = Word(5) + Record(5, 3) + Icon(L"A", 1) + Icon(L"B", 0) + Icon(L"C", 1);
  test::XorShift random(0x61737369);
  const int copies = test::CampaignCount(2000, 10000);
  int refused = 0;
  for (int i = 0; i < copies; ++i) {
    const std::string damaged = test::Mutate(good, random);
    MemoryPipe pipe(damaged);
    assistant::AssistantRequest request;
    const uint32_t error = assistant::ReadAssistantRequest(pipe.Reader(), request);
    refused += error != 0;
    uint32_t command = 0;
    // The command word is read from the damaged bytes to predict the answer. Words 1 to 9 are
    // known, and word 2 needs nothing after it.
    if (damaged.size() >= 4) std::memcpy(&command, damaged.data(), 4);
    const bool known = command >= 1 && command <= 9;
    if (damaged.size() < 4) {
      EXPECT_EQ(error, core::CntReadPipe);
    } else if (!known) {
      EXPECT_EQ(error, core::UnknownPipeCmd);
    } else if (command != 2) {
      uint32_t icons = 0;
      // The icon count is the record's last field, at stream byte 5148. For the three icons sent,
      // the stream needs 5152 + 3 × 654 = 7114 bytes. The product is taken in 64 bits, so a huge
      // damaged count cannot wrap to a small length.
      if (damaged.size() >= 5152) std::memcpy(&icons, damaged.data() + 5148, 4);
      const bool complete = damaged.size() >= 5152 && damaged.size() >= 5152 + 654ull * icons;
      EXPECT_EQ(error, complete ? 0u : core::CntReadPipe) << "case " << i;
    } else {
      EXPECT_EQ(error, 0u);
    }
    // Reading back each icon name runs the field reader over damaged bytes. Only a crash fails
    // here.
    for (const auto& icon : request.icons) core::FieldText(icon.Name);
  }
  test::ReportDamage("assistant_request", copies, refused);
}

TEST(AssistantRequest, HexRowsCarryOffsetsAndBytes) {
  // 34 bytes make one full row of 32 bytes and a second row of 2. Offsets are four hex digits, and
  // bytes are lowercase with no separator.
  const std::vector<std::wstring> rows = assistant::HexRows(std::string(33, '\x5a') + "\x01");
  ASSERT_EQ(rows.size(), 2u);
  std::wstring first = L"  0000: ";
  for (int i = 0; i < 32; ++i) first += L"5a";
  EXPECT_EQ(rows[0], first);
  EXPECT_EQ(rows[1], L"  0020: 5a01");
}

TEST(ProgressThrottle, ReportsCloserThan55MsAreDroppedBut0And100) {
  struct Step {
    int percent;
    DWORD tick;
    bool sent;
  };
  // The gap counts from the last report sent and must exceed 55: at 1055 it is 55 and dropped, at
  // 1056 it passes. 0 and 100 always go out and restart the gap, so 30 at 1100 is dropped after 0
  // at 1061, and 60 at 1174 passes after 100 at 1118.
  const Step steps[] = {
      {0, 1000, true},    {5, 1001, false},  {10, 1055, false}, {15, 1056, true},
      {20, 1060, false},  {0, 1061, true},   {30, 1100, false}, {40, 1117, true},
      {100, 1118, true},  {50, 1150, false}, {60, 1174, true},
  };
  core::CProgressThrottle throttle;
  for (const Step& s : steps)
    EXPECT_EQ(throttle.ShouldSend(s.percent, s.tick), s.sent) << s.percent << " at " << s.tick;
}

TEST(ProgressThrottle, FirstReportInBetweenGoesOutAndTheTickMayWrap) {
  core::CProgressThrottle throttle;
  EXPECT_TRUE(throttle.ShouldSend(40, 0xFFFFFFF0u));
  // The difference is unsigned. 0x10 - 0xFFFFFFF0 wraps to 32 ms, too close, while 0x50 gives 96
  // ms.
  EXPECT_FALSE(throttle.ShouldSend(41, 0x00000010u));
  EXPECT_TRUE(throttle.ShouldSend(42, 0x00000050u));
}

}  // namespace
