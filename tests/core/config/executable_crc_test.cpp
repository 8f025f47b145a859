/*
 * Checks the executable checksum that leaves the patchable slots out, so values written into a
 * slot never change it. Each case builds an image with every slot set between filler bytes. It
 * then compares ExecutableCrc against ranges hashed by hand with Crc32Update, seeded with
 * 0xFFFFFFFF: everything up to each marker, then from the slot's last byte onward. Further cases
 * cover patched slots, how the two variants treat an empty range, data without markers and the
 * running executable read through a null data pointer. The last case reads values and
 * zero-separated lists out of slot bytes.
 */
#include "core/config/executable_crc.h"

#include <gtest/gtest.h>

#include "core/config/slots.h"
#include "core/crc32.h"

namespace {

using core::ExecutableCrc;
using core::Slot;

// An unpatched slot as the build writes it.
std::string SlotBytes(Slot slot) {
  // A slot is its marker, one zero, then zeros up to the slot's declared size. For example, a
  // 10-character marker in a 64-byte slot gives 11 bytes and then 53 zeros. The size must exceed
  // the marker length, or the unsigned subtraction wraps.
  std::string bytes = core::SlotMarker(slot) + std::string(1, '\0');
  return bytes + std::string(core::GetSlotInfo(slot).size - bytes.size(), '\0');
}

uint32_t CrcOf(const std::string& data, int variant) {
  uint32_t crc = 0;
  // ExecutableCrc returns a Win32 error code. A failure is recorded, but the case goes on with a
  // checksum of 0.
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), ExecutableCrc(&data, variant, &crc));
  return crc;
}

// An image with every slot between other bytes, like the executable.
std::string Image() {
  std::string data = "MZ header bytes";
  for (int s = 0; s < core::kSlotCount; ++s)
    data += SlotBytes(static_cast<Slot>(s)) + "code " + std::to_string(s);
  return data;
}

TEST(ExecutableCrc, LeavesSlotsOutButTheirLastByte) {
  const std::string data = Image();
  // The ranges by hand: up to each marker, then from the slot's last byte.
  uint32_t expected = 0xFFFFFFFFu;
  size_t from = 0;
  for (int s = 0; s < core::kSlotCount; ++s) {
    size_t at = data.find(core::SlotMarker(static_cast<Slot>(s)));
    expected = Crc32Update(data.data() + from, at - from, expected);
    // Hashing resumes at the slot's last byte, so that byte is counted. For example, a marker at
    // 100 in a 64-byte slot resumes at 163.
    from = at + core::GetSlotInfo(static_cast<Slot>(s)).size - 1;
  }
  // This covers the tail after the last slot, up to the end of the image.
  expected = Crc32Update(data.data() + from, data.size() - from, expected);
  // Both variants agree here, because no range in this image is empty.
  EXPECT_EQ(expected, CrcOf(data, 0));
  EXPECT_EQ(expected, CrcOf(data, 1));
}

TEST(ExecutableCrc, PatchedValuesKeepTheChecksum) {
  const std::string data = Image();
  const uint32_t unpatched = CrcOf(data, 0);
  const uint32_t unpatched1 = CrcOf(data, 1);
  for (int s = 0; s < core::kSlotCount; ++s) {
    std::string patched = data;
    // The value begins just past the marker and its terminating zero. Ten bytes written there stay
    // inside the slot and short of its counted last byte.
    size_t value = patched.find(core::SlotMarker(static_cast<Slot>(s))) +
                   core::SlotMarker(static_cast<Slot>(s)).size() + 1;
    patched.replace(value, 10, "patched!!!");
    EXPECT_EQ(unpatched, CrcOf(patched, 0)) << s;
    EXPECT_EQ(unpatched1, CrcOf(patched, 1)) << s;
    // The slot's last byte is counted, and so is everything outside.
    std::string last = data;
    // Subtracting the marker length and its zero gives the marker's offset, and adding size - 1
    // gives the slot's last byte.
    last[value - 1 - core::SlotMarker(static_cast<Slot>(s)).size() +
         core::GetSlotInfo(static_cast<Slot>(s)).size - 1] = 'x';
    EXPECT_NE(unpatched, CrcOf(last, 0)) << s;
  }
  std::string outside = data;
  // Byte 2 is in the header before the first slot, so changing it must change the checksum.
  outside[2] = 'z';
  EXPECT_NE(unpatched, CrcOf(outside, 0));
}

TEST(ExecutableCrc, VariantsDifferOnlyOnEmptyRanges) {
  // A slot at offset 0 gives an empty first range: variant 0 skips it and
  // keeps counting ranges, variant 1 flips its toggle on it.
  const std::string data = SlotBytes(core::PROMOCODE) + "tail of the file";
  const uint32_t size = core::GetSlotInfo(core::PROMOCODE).size;
  // Variant 0 gives only the hash of the slot's first size - 1 bytes. After skipping the empty
  // range it still counts that range, so the slot body is counted and the tail is not.
  EXPECT_EQ(Crc32Update(data.data(), size - 1, 0xFFFFFFFFu), CrcOf(data, 0));
  // Variant 1 counts from the slot's last byte through the tail, the same ranges as when the first
  // range is not empty.
  EXPECT_EQ(Crc32Update(data.data() + size - 1, data.size() - size + 1, 0xFFFFFFFFu),
            CrcOf(data, 1));
}

TEST(ExecutableCrc, WithoutSlotsItIsTheRegisterFromZero) {
  const std::string data = "no markers in here";
  // With no marker the whole buffer is one range. Empty data leaves the seed 0xFFFFFFFF unchanged.
  EXPECT_EQ(Crc32Update(data.data(), data.size(), 0xFFFFFFFFu), CrcOf(data, 0));
  const std::string empty;
  EXPECT_EQ(0xFFFFFFFFu, CrcOf(empty, 0));
}

TEST(ExecutableCrc, ReadsTheRunningExecutable) {
  uint32_t first = 0, second = 0;
  // A null data pointer makes ExecutableCrc read the running executable. Two reads must give the
  // same value.
  ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), ExecutableCrc(nullptr, 0, &first));
  ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), ExecutableCrc(nullptr, 0, &second));
  EXPECT_EQ(first, second);
}

TEST(Slots, ValuesAndLists) {
  const std::string marker = core::SlotMarker(core::SERVER_URL);
  // A list is the marker, a zero, the values each ended by one zero, and an extra zero after the
  // last value.
  std::string bytes = marker + std::string(1, '\0') + "a" + std::string(1, '\0') + "b" +
                      std::string(2, '\0') + std::string(20, '\0');
  auto list = core::SlotValueList(reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<uint32_t>(bytes.size()), marker);
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ("a", list[0]);
  EXPECT_EQ("b", list[1]);
  // SlotValueOf returns only the first value of the list.
  EXPECT_EQ("a", core::SlotValueOf(reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()), marker));
  // The build's own, unpatched slots.
  for (int s = 0; s < core::kSlotCount; ++s) {
    const core::SlotInfo& info = core::GetSlotInfo(static_cast<Slot>(s));
    uint32_t size = 0;
    // ReadSlot fetches this build's slot resource by type name and id. Its size must equal the
    // declared slot size.
    const uint8_t* slot = core::ReadSlot(info.typeName, info.id, &size);
    ASSERT_NE(nullptr, slot) << s;
    EXPECT_EQ(info.size, size);
    // In the build's own unpatched slots the value is empty and the list has no entries.
    EXPECT_EQ("", core::SlotValue(static_cast<Slot>(s)));
    EXPECT_TRUE(core::SlotValueList(slot, size, core::SlotMarker(static_cast<Slot>(s))).empty());
  }
}

}  // namespace
