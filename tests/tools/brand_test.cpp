// Brand.exe writes a distributor's values into a copy of the built launcher.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "core/config/slot_patch.h"
#include "core/config/slots.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace {

// Wraps a path in double quotes so that a path with spaces reaches the child process as one
// argument.
std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

struct BrandRun {
  long code;
  std::string output;  // standard output and error, lines ended by \n
};

BrandRun Brand(const std::wstring& exe, const std::wstring& arguments,
               const std::wstring& folder) {
  BrandRun run;
  // The tool gets the launcher's path as its first argument and then the command; its standard
  // output and error are both captured into run.output.
  run.code = test::RunProcessOutput(BRAND_EXE_PATH, Quoted(exe) + L" " + arguments, folder,
                                    &run.output);
  // Every carriage return is dropped, so the expected texts below can end lines with \n alone.
  run.output.erase(std::remove(run.output.begin(), run.output.end(), '\r'), run.output.end());
  return run;
}

// What "Launcher.exe /crc" writes to crc.txt in folder.
std::string CrcSwitch(const std::wstring& exe, const test::TempFolder& folder) {
  EXPECT_EQ(0, test::RunProcess(exe, L"/crc", folder.Path()));
  // crc.txt is deleted after reading, so later listings of the folder show nothing but the
  // launcher files.
  const std::string crc = test::ReadFileBytes(folder / L"crc.txt");
  ::DeleteFileW((folder / L"crc.txt").c_str());
  EXPECT_FALSE(crc.empty());
  return crc;
}

// The slots of a launcher file read through its resources: each slot's
// bytes (marker, zero, value, zeros) and its values.
struct SlotsOfFile {
  std::string bytes[core::kSlotCount];
  std::vector<std::string> values[core::kSlotCount];
  explicit SlotsOfFile(const std::wstring& exe) {
    core::CDataModule module;
    // The launcher is loaded as a data module, so its slots are read from the resources without
    // running it.
    EXPECT_TRUE(module.Load(exe));
    for (int s = 0; s < core::kSlotCount; ++s) {
      const core::Slot slot = static_cast<core::Slot>(s);
      const core::SlotInfo& info = core::GetSlotInfo(slot);
      uint32_t size = 0;
      const uint8_t* data = core::ReadSlot(info.typeName, info.id, &size, module.Get());
      EXPECT_NE(nullptr, data) << s;
      // A slot that cannot be read records a failure and keeps empty bytes and values, so the
      // comparisons that follow fail instead of crashing.
      if (!data) continue;
      EXPECT_EQ(info.size, size) << s;
      bytes[s].assign(reinterpret_cast<const char*>(data), size);
      const std::string marker = core::SlotMarker(slot);
      // SERVER_URL holds a list of values. Every other slot holds a single value, stored only when
      // it is not empty, so an unset slot compares equal to an empty vector.
      if (slot == core::SERVER_URL) values[s] = core::SlotValueList(data, size, marker);
      else if (!core::SlotValueOf(data, size, marker).empty())
        values[s] = {core::SlotValueOf(data, size, marker)};
    }
  }
};

// The slot's bytes holding texts: marker, zero, each text and its zero, then
// zeros to the end.
std::string SlotBytesWith(core::Slot slot, const std::vector<std::string>& texts) {
  // For PROMOCODE with {"AB"} the result is the marker, a zero, 'A', 'B', a zero, then zeros up to
  // the slot's size. An empty list leaves just the marker and its zero.
  std::string bytes = core::SlotMarker(slot) + '\0';
  for (const std::string& text : texts) bytes += text + '\0';
  bytes.resize(core::GetSlotInfo(slot).size, '\0');
  return bytes;
}

// The names of the files in folder.
std::vector<std::wstring> FilesIn(const test::TempFolder& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  // Sorting makes the comparison independent of the order in which the file system lists its
  // entries.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BrandTool, BrandsEverySlotAndKeepsTheChecksum) {
  test::TempFolder folder;  // its name has a blank and non-ASCII letters
  // The file name has non-ASCII letters too, so wide paths are tested both in the folder and in
  // the file name.
  const std::wstring exe = folder / L"Launcher \u00e9\u0436.exe";
  ASSERT_TRUE(test::CopyFileTo(LAUNCHER_EXE_PATH, exe));
  // The checksum is taken before branding. The same value must come back after "set" and from the
  // --out copy, because branding must not change what /crc reports.
  const std::string crc = CrcSwitch(exe, folder);

  BrandRun show = Brand(exe, L"show", folder.Path());
  EXPECT_EQ(0, show.code);
  // An unbranded launcher shows every slot empty, in slot order, followed by its checksum.
  EXPECT_EQ("SERVER_URL=\nUPDATE_PATH=\nLANGUAGE=\nAFFILIATE_ID=\nREFERRER_ID=\nPROMOCODE=\ncrc=" +
                crc + "\n",
            show.output);

  const std::string branded =
      "SERVER_URL=https://a.example/ https://127.0.0.1:8080/game\nUPDATE_PATH=/game/\n"
      "LANGUAGE=de\nAFFILIATE_ID=aff-7\nREFERRER_ID=ref 9\nPROMOCODE=SPRING\ncrc=" +
      crc + "\n";
  // A value with a space is quoted together with its NAME= part, so it reaches the tool as one
  // argument. The space inside SERVER_URL then separates two list entries, as the expected listing
  // shows.
  BrandRun set = Brand(exe,
                       L"set \"SERVER_URL=https://a.example/ https://127.0.0.1:8080/game\" "
                       L"UPDATE_PATH=/game/ LANGUAGE=de AFFILIATE_ID=aff-7 "
                       L"\"REFERRER_ID=ref 9\" PROMOCODE=SPRING",
                       folder.Path());
  EXPECT_EQ(0, set.code) << set.output;
  // After writing, "set" prints the same listing that "show" gives.
  EXPECT_EQ(branded, set.output);
  EXPECT_EQ(crc, CrcSwitch(exe, folder));
  show = Brand(exe, L"show", folder.Path());
  EXPECT_EQ(0, show.code);
  EXPECT_EQ(branded, show.output);

  const SlotsOfFile slots(exe);
  // Indexed by slot number, in the order the show listing uses: server list, update path,
  // language, affiliate, referrer, promocode.
  const std::vector<std::string> expected[core::kSlotCount] = {
      {"https://a.example/", "https://127.0.0.1:8080/game"}, {"/game/"}, {"de"}, {"aff-7"},
      {"ref 9"}, {"SPRING"}};
  for (int s = 0; s < core::kSlotCount; ++s) EXPECT_EQ(expected[s], slots.values[s]) << s;
  // Nothing but the launcher is left beside it.
  EXPECT_EQ(std::vector<std::wstring>{L"Launcher \u00e9\u0436.exe"}, FilesIn(folder));

  // The branded launcher, started in a folder of its own, starts with the
  // distributor's language preset.
  test::TempFolder started;
  // A separate folder gives the started launcher's files, its log among them, a listing of their
  // own.
  ASSERT_TRUE(test::CopyFileTo(exe, started / L"Launcher.exe"));
  ASSERT_EQ(0, test::RunLauncher(started / L"Launcher.exe", L"", started.Path()));
  std::string log;
  // The log's name is not fixed here, so any name ending in ".log" is taken; when there are
  // several, the last in sorted order wins.
  for (const std::wstring& name : FilesIn(started))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, L".log") == 0)
      log = test::ReadFileBytes(started / name);
  // The log ends its lines with CRLF, so the search matches the whole line "setup:de" and not
  // merely a part of a longer one.
  EXPECT_NE(std::string::npos, log.find("\r\nsetup:de\r\n")) << log;
  // A first start remembers the language for the player: forget it again.
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Talvex\\Launcher\\Language");

  // --out leaves the source as it is.
  const std::string source = test::ReadFileBytes(exe);
  const std::wstring copy = folder / L"Kopie \u00fc.exe";
  // --out writes the branded result to the copy, which is then checked on its own.
  set = Brand(exe, L"set LANGUAGE=en --out " + Quoted(copy), folder.Path());
  EXPECT_EQ(0, set.code) << set.output;
  EXPECT_EQ(source, test::ReadFileBytes(exe));
  const SlotsOfFile copied(copy);
  EXPECT_EQ(std::vector<std::string>{"en"}, copied.values[core::LANGUAGE_SLOT]);
  // The copy keeps the source's other slots, so only LANGUAGE differs from the first branding.
  EXPECT_EQ(expected[core::SERVER_URL], copied.values[core::SERVER_URL]);
  EXPECT_EQ(crc, CrcSwitch(copy, folder));
}

TEST(BrandTool, ShorterValueLeavesNoTail) {
  test::TempFolder folder;
  const std::wstring exe = folder / L"Launcher.exe";
  ASSERT_TRUE(test::CopyFileTo(LAUNCHER_EXE_PATH, exe));
  ASSERT_EQ(0, Brand(exe,
                     L"set \"SERVER_URL=https://first.example/ https://second.example/\" "
                     L"UPDATE_PATH=/a/long/update/path/ PROMOCODE=LONGERCODE",
                     folder.Path())
                   .code);
  // By its bare name from its folder, as a distributor types it; the tool's
  // own folder holds another, unbranded Launcher.exe.
  ASSERT_EQ(0, Brand(L"Launcher.exe", L"set SERVER_URL=https://b/ UPDATE_PATH=/u/ PROMOCODE=",
                     folder.Path())
                   .code);
  // Each slot must equal the layout of the new values exactly. Bytes left over from the longer
  // earlier values would show up where zero padding is expected.
  const SlotsOfFile slots(exe);
  // The empty second text adds only a zero that the padding would add anyway, so this equals the
  // bytes for the single URL.
  EXPECT_EQ(SlotBytesWith(core::SERVER_URL, {"https://b/", ""}), slots.bytes[core::SERVER_URL]);
  EXPECT_EQ(SlotBytesWith(core::UPDATE_PATH, {"/u/"}), slots.bytes[core::UPDATE_PATH]);
  // "PROMOCODE=" with nothing after it leaves only the marker and its zero.
  EXPECT_EQ(SlotBytesWith(core::PROMOCODE, {}), slots.bytes[core::PROMOCODE]);
}

TEST(BrandTool, RefusesAndLeavesTheFileUntouched) {
  test::TempFolder folder;
  const std::wstring exe = folder / L"Launcher \u00e9.exe";
  const std::wstring text = folder / L"notes.txt";
  const std::wstring other = folder / L"LogDecode.exe";
  ASSERT_TRUE(test::CopyFileTo(LAUNCHER_EXE_PATH, exe));
  ASSERT_TRUE(test::WriteFileBytes(text, "not a program"));
  ASSERT_TRUE(test::CopyFileTo(LOG_DECODE_EXE_PATH, other));
  // PROMOCODE: 81 bytes less the marker and its zero leave room for 64
  // characters and the terminating zero.
  const std::wstring fits = L"PROMOCODE=" + std::wstring(64, L'p');
  // One character more than the 64 that fit, used by the refusal cases below.
  const std::wstring tooLong = L"PROMOCODE=" + std::wstring(65, L'p');
  // The exact fit must be accepted and stored whole, so the limit in the refusal case lies at the
  // right place.
  const BrandRun exact = Brand(exe, L"set " + fits, folder.Path());
  ASSERT_EQ(0, exact.code) << exact.output;
  EXPECT_EQ(SlotBytesWith(core::PROMOCODE, {std::string(64, 'p')}),
            SlotsOfFile(exe).bytes[core::PROMOCODE]);

  // Each case must fail with a nonzero code, print its message, and leave the file byte for byte
  // as it was. The second case shows that a valid LANGUAGE assignment is not written when a later
  // assignment is refused.
  struct Case {
    std::wstring file;
    std::wstring arguments;
    const char* message;
  } cases[] = {
      {exe, L"set " + tooLong,
       "PROMOCODE: the value of 65 characters does not fit: it takes 66 bytes with its "
       "terminating zero, the slot has room for 65 bytes"},
      {exe, L"set LANGUAGE=de " + tooLong, "refused, nothing written"},
      {exe, L"set PROMO=1", "unknown slot name \"PROMO\""},
      {exe, L"set LANGUAGE=d\u00e9", "LANGUAGE: character 2 of the value (U+00E9)"},
      {exe, L"set LANGUAGE", "\"LANGUAGE\" is not NAME=value"},
      {text, L"show", "notes.txt is not a launcher"},
      {text, L"set LANGUAGE=de", "notes.txt is not a launcher"},
      {other, L"set LANGUAGE=de", "LogDecode.exe is not a launcher: no SERVER_URL slot"},
  };
  for (const Case& c : cases) {
    // The bytes are read before the run so the file can be compared whole afterwards.
    const std::string before = test::ReadFileBytes(c.file);
    const BrandRun run = Brand(c.file, c.arguments, folder.Path());
    EXPECT_NE(0, run.code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
    EXPECT_EQ(before, test::ReadFileBytes(c.file)) << run.output;
  }
  // No temporary or output file is left behind by any refused run.
  EXPECT_EQ((std::vector<std::wstring>{L"Launcher \u00e9.exe", L"LogDecode.exe", L"notes.txt"}),
            FilesIn(folder));
}

}  // namespace
