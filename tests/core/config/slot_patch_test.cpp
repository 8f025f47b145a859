/*
 * Checks how slot resources are found inside an executable image and how their values are
 * rewritten. FindSlots compares the module's slot resources against the image and records where
 * each one sits. ParseSlotEdit turns NAME=value arguments into edits. PatchSlots writes all edits
 * or, if any is refused, none of them. The patched image keeps its ExecutableCrc, because only the
 * skipped value bytes change. SlotText reads a value back, joining SERVER_URL entries with spaces.
 */
#include "core/config/slot_patch.h"

#include <gtest/gtest.h>

#include <utility>

#include "core/config/executable_crc.h"
#include "core/text.h"

namespace {

using namespace std::string_literals;
using core::Slot;

// The slot resource as this build links it (unpatched).
std::string ResourceBytes(Slot slot) {
  const core::SlotInfo& info = core::GetSlotInfo(slot);
  uint32_t size = 0;
  // This is the whole unpatched slot as linked into the build, marker and padding included.
  const uint8_t* bytes = core::ReadSlot(info.typeName, info.id, &size);
  EXPECT_NE(nullptr, bytes);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
}

// A file image with every slot resource between other bytes.
std::string Image() {
  std::string image = "MZ header bytes";
  for (int s = 0; s < core::kSlotCount; ++s)
    image += ResourceBytes(static_cast<Slot>(s)) + "code " + std::to_string(s);
  return image;
}

core::SlotPlaces Places(const std::string& image) {
  core::SlotPlaces places;
  std::string error;
  // A null module means this executable's own resources. Places records each slot's offset and
  // size in the image.
  EXPECT_TRUE(core::FindSlots(image, nullptr, &places, &error)) << error;
  return places;
}

TEST(SlotPatch, FindsSlotsOnlyWhereTheResourceIs) {
  const std::string image = Image();
  const std::string url = core::SlotMarker(core::SERVER_URL);
  const std::string promo = ResourceBytes(core::PROMOCODE);
  struct Case {
    const char* name;
    std::string image;
    HMODULE module;
    const char* error;  // null: found
  } cases[] = {
      {"whole image", image, nullptr, nullptr},
      {"marker text before the slot", "x" + url + "y" + image, nullptr,
       "first SERVER_URL marker"},
      {"slot cut off", image.substr(0, image.find(promo) + promo.size() - 1), nullptr,
       "first PROMOCODE marker"},
      {"slot missing", image.substr(0, image.find(promo)), nullptr, "no PROMOCODE marker"},
      {"no slot resources", image, ::GetModuleHandleW(L"kernel32.dll"),
       "no SERVER_URL slot resource (id 132)"},
  };
  for (const Case& c : cases) {
    core::SlotPlaces places;
    std::string error;
    EXPECT_EQ(c.error == nullptr, core::FindSlots(c.image, c.module, &places, &error)) << c.name;
    if (c.error) {
      EXPECT_NE(std::string::npos, error.find(c.error)) << c.name << ": " << error;
      continue;
    }
    for (int s = 0; s < core::kSlotCount; ++s) {
      const std::string bytes = ResourceBytes(static_cast<Slot>(s));
      EXPECT_EQ(image.find(bytes), places[s].offset) << s;
      EXPECT_EQ(bytes.size(), places[s].size) << s;
    }
  }
}

TEST(SlotPatch, ParsesNameAndValue) {
  core::SlotEdit edit;
  std::string error;
  // Only the first '=' splits name from value, so the value may hold further '='. An empty value
  // is accepted.
  ASSERT_TRUE(core::ParseSlotEdit(L"UPDATE_PATH=/a=b/", &edit, &error));
  EXPECT_EQ(core::UPDATE_PATH, edit.slot);
  EXPECT_EQ(L"/a=b/", edit.value);
  ASSERT_TRUE(core::ParseSlotEdit(L"PROMOCODE=", &edit, &error));
  EXPECT_EQ(core::PROMOCODE, edit.slot);
  EXPECT_EQ(L"", edit.value);
  // Slot names are matched case-sensitively, and an argument without '=' is refused.
  EXPECT_FALSE(core::ParseSlotEdit(L"promocode=x", &edit, &error));
  EXPECT_NE(std::string::npos, error.find("unknown slot name \"promocode\"")) << error;
  EXPECT_FALSE(core::ParseSlotEdit(L"LANGUAGE", &edit, &error));
  EXPECT_NE(std::string::npos, error.find("\"LANGUAGE\" is not NAME=value")) << error;
}

std::vector<core::SlotEdit> Edits(const std::vector<std::wstring>& arguments) {
  std::vector<core::SlotEdit> edits;
  for (const std::wstring& argument : arguments) {
    core::SlotEdit edit;
    std::string error;
    EXPECT_TRUE(core::ParseSlotEdit(argument, &edit, &error)) << error;
    edits.push_back(edit);
  }
  return edits;
}

// image with the value parts of every slot zeroed: what must not change.
std::string OutsideValues(std::string image, const core::SlotPlaces& places) {
  for (int s = 0; s < core::kSlotCount; ++s) {
    // The value area starts past the marker and its zero, for example at 111 for a 10-character
    // marker at offset 100. It is zeroed through the slot's end, last byte included.
    const size_t start = places[s].offset + core::SlotMarker(static_cast<Slot>(s)).size() + 1;
    image.replace(start, places[s].offset + places[s].size - start,
                  places[s].offset + places[s].size - start, '\0');
  }
  return image;
}

TEST(SlotPatch, WritesValuesOrRefusesThemAll) {
  // 8 + 55 = 63 characters, so two such URLs take 63 + 1 + 63 + 1 + 1 = 129 bytes, exactly the
  // exact-fit room.
  const std::wstring longUrl = L"https://" + std::wstring(55, L'a');  // 63 characters
  struct Case {
    const char* name;
    std::vector<std::wstring> before;  // applied first
    std::vector<std::wstring> arguments;
    std::vector<std::pair<Slot, std::string>> values;  // bytes after the marker's zero
    std::vector<const char*> refusals;                 // none: written
  } cases[] = {
      {"every slot",
       {},
       {L"SERVER_URL=https://a.example/ https://127.0.0.1:8080/x", L"UPDATE_PATH=/game/",
        L"LANGUAGE=de", L"AFFILIATE_ID=aff 1", L"REFERRER_ID=ref", L"PROMOCODE=P-1"},
       {{core::SERVER_URL, "https://a.example/\0https://127.0.0.1:8080/x\0\0"s},
        {core::UPDATE_PATH, "/game/\0"s},
        {core::LANGUAGE_SLOT, "de\0"s},
        {core::AFFILIATE_ID, "aff 1\0"s},
        {core::REFERRER_ID, "ref\0"s},
        {core::PROMOCODE, "P-1\0"s}},
       {}},
      {"blanks around and between URLs",
       {},
       {L"SERVER_URL=  a  b "},
       {{core::SERVER_URL, "a\0b\0\0"s}},
       {}},
      {"shorter value leaves no tail",
       {L"LANGUAGE=english", L"SERVER_URL=https://a.example/ https://b.example/"},
       {L"LANGUAGE=de", L"SERVER_URL=https://c/"},
       {{core::LANGUAGE_SLOT, "de\0"s}, {core::SERVER_URL, "https://c/\0\0"s}},
       {}},
      {"empty value clears",
       {L"PROMOCODE=P-1", L"SERVER_URL=a"},
       {L"PROMOCODE=", L"SERVER_URL="},
       {},
       {}},
      {"exact fit",
       {},
       {L"PROMOCODE=" + std::wstring(64, L'p'), L"SERVER_URL=" + longUrl + L" " + longUrl},
       {{core::PROMOCODE, std::string(64, 'p') + '\0'},
        {core::SERVER_URL, core::WideToUtf8(longUrl) + '\0' + core::WideToUtf8(longUrl) + "\0\0"s}},
       {}},
      {"one byte too long",
       {L"PROMOCODE=old"},
       {L"PROMOCODE=" + std::wstring(65, L'p'), L"SERVER_URL=" + longUrl + L" " + longUrl + L"a",
        L"LANGUAGE=de"},
       {{core::PROMOCODE, "old\0"s}},
       {"PROMOCODE: the value of 65 characters does not fit: it takes 66 bytes with its "
        "terminating zero, the slot has room for 65 bytes",
        "SERVER_URL: the value of 128 characters does not fit: it takes 130 bytes with its "
        "terminating zeros, the slot has room for 129 bytes"}},
      {"not printable ASCII",
       {},
       {L"LANGUAGE=d\u00e9", L"REFERRER_ID=a\tb", L"AFFILIATE_ID=x\x7f", L"UPDATE_PATH=/ok/"},
       {},
       {"LANGUAGE: character 2 of the value (U+00E9) is not printable ASCII",
        "REFERRER_ID: character 2 of the value (U+0009)",
        "AFFILIATE_ID: character 2 of the value (U+007F)"}},
      {"given twice", {}, {L"LANGUAGE=de", L"LANGUAGE=en"}, {}, {"LANGUAGE: given more than once"}},
  };
  const std::string unpatched = Image();
  const core::SlotPlaces places = Places(unpatched);
  uint32_t crc = 0;
  // One checksum of the unpatched image serves every case, because patching must never change it.
  ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), core::ExecutableCrc(&unpatched, 0, &crc));

  for (const Case& c : cases) {
    std::string image = unpatched, error;
    // Values from before are written first, so a case can show that a shorter or empty value
    // leaves no tail of the old one.
    ASSERT_TRUE(core::PatchSlots(&image, places, Edits(c.before), &error)) << c.name << error;
    const std::string before = image;
    const bool written = core::PatchSlots(&image, places, Edits(c.arguments), &error);
    EXPECT_EQ(c.refusals.empty(), written) << c.name << ": " << error;
    for (const char* refusal : c.refusals)
      EXPECT_NE(std::string::npos, error.find(refusal)) << c.name << ": " << error;
    if (!written) {
      // A refused call must leave the image byte for byte as it was.
      EXPECT_EQ(before, image) << c.name;
    }

    // Each slot: marker, its zero, the value, zeros to the end.
    for (int s = 0; s < core::kSlotCount; ++s) {
      const Slot slot = static_cast<Slot>(s);
      // With no expected value a slot holds a single zero after the marker's zero, that is, it is
      // empty.
      std::string value = "\0"s;
      for (const auto& expected : c.values)
        if (expected.first == slot) value = expected.second;
      std::string slotBytes = core::SlotMarker(slot) + '\0' + value;
      // Zeros pad the expected bytes out to the slot's full size.
      slotBytes.resize(places[s].size, '\0');
      EXPECT_EQ(slotBytes, image.substr(places[s].offset, places[s].size)) << c.name << " " << s;
    }
    // With every value area zeroed, the images must match, so nothing outside the value areas
    // changed.
    EXPECT_EQ(OutsideValues(unpatched, places), OutsideValues(image, places)) << c.name;
    uint32_t patchedCrc = 0;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), core::ExecutableCrc(&image, 0, &patchedCrc));
    EXPECT_EQ(crc, patchedCrc) << c.name;
  }
}

TEST(SlotPatch, SlotTextJoinsTheUrls) {
  const std::string unpatched = Image();
  const core::SlotPlaces places = Places(unpatched);
  std::string image = unpatched, error;
  ASSERT_TRUE(core::PatchSlots(&image, places,
                               Edits({L"SERVER_URL=https://a.example/ https://b.example/",
                                      L"UPDATE_PATH=/game/"}),
                               &error));
  // The stored zero-separated URLs come back joined by single spaces.
  EXPECT_EQ("https://a.example/ https://b.example/",
            core::SlotText(image, core::SERVER_URL, places[core::SERVER_URL]));
  EXPECT_EQ("/game/", core::SlotText(image, core::UPDATE_PATH, places[core::UPDATE_PATH]));
  // An unpatched slot reads as an empty string.
  EXPECT_EQ("", core::SlotText(image, core::PROMOCODE, places[core::PROMOCODE]));
}

}  // namespace
