// Brand: writes a distributor's values into the text slots of a finished
// Launcher.exe without rebuilding it, and shows them.
//   Brand.exe <Launcher.exe> show
//   Brand.exe <Launcher.exe> set NAME=value ... [--out <file>]
// SERVER_URL takes its URLs separated by blanks ("SERVER_URL=https://a/
// https://b/" in quotes); an empty value clears a slot. Both commands print
// every slot as NAME=value and the checksum that the launcher's /crc writes.
// A refused value leaves the file untouched: nothing is written.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/config/executable_crc.h"
#include "core/config/slot_patch.h"
#include "core/file.h"
#include "core/text.h"

namespace {

const char kUsage[] =
    "usage: Brand.exe <Launcher.exe> show\n"
    "       Brand.exe <Launcher.exe> set NAME=value ... [--out <file>]\n"
    "NAME is SERVER_URL, UPDATE_PATH, LANGUAGE, AFFILIATE_ID, REFERRER_ID or PROMOCODE;\n"
    "SERVER_URL takes several URLs separated by blanks (quote the argument).";

int Usage() {
  std::fprintf(stderr, "%s\n", kUsage);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "Brand: %s\n", message.c_str());
  return 1;
}

std::string SystemError(DWORD code) { return " (system error " + std::to_string(code) + ")"; }

// A launcher file: its bytes, its resources and where its slots lie.
struct Launcher {
  std::string image;
  core::CDataModule module;
  core::SlotPlaces places;
};

bool LoadLauncher(const std::wstring& path, Launcher* launcher, std::string* error) {
  const std::string name = core::WideToUtf8(path);
  if (!core::ReadWholeFile(path, launcher->image)) {
    const DWORD code = ::GetLastError();
    *error = "cannot read " + name + SystemError(code);
    return false;
  }
  if (!launcher->module.Load(path)) {
    const DWORD code = ::GetLastError();
    *error = name + " is not a launcher: it has no resources to load" + SystemError(code);
    return false;
  }
  std::string detail;
  if (!core::FindSlots(launcher->image, launcher->module.Get(), &launcher->places, &detail)) {
    *error = name + " is not a launcher: " + detail;
    return false;
  }
  return true;
}

// Writes a temporary file beside target, flushes it and puts it in place,
// so target is either the old or the whole new file.
bool ReplaceFile(const std::wstring& target, const std::string& bytes, std::string* error) {
  wchar_t full[MAX_PATH];
  wchar_t* name = nullptr;
  const DWORD length = ::GetFullPathNameW(target.c_str(), MAX_PATH, full, &name);
  if (length == 0 || length >= MAX_PATH || !name) {
    const DWORD code = ::GetLastError();
    *error = "bad output path " + core::WideToUtf8(target) + SystemError(code);
    return false;
  }
  const std::wstring folder(full, name - full);
  wchar_t temp[MAX_PATH];
  if (!::GetTempFileNameW(folder.c_str(), L"brd", 0, temp)) {
    const DWORD code = ::GetLastError();
    *error = "cannot create a file in " + core::WideToUtf8(folder) + SystemError(code);
    return false;
  }
  bool written = false;
  {
    core::CFileT<wchar_t> file = core::OpenFile(temp, GENERIC_WRITE, 0, CREATE_ALWAYS);
    written = file.IsOpen() && core::WriteAll(file.Get(), bytes.data(), bytes.size()) &&
              ::FlushFileBuffers(file.Get());
  }
  if (!written || !::MoveFileExW(temp, full, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = ::GetLastError();
    ::DeleteFileW(temp);
    *error = "cannot write " + core::WideToUtf8(full) + SystemError(code);
    return false;
  }
  return true;
}

int Show(const std::wstring& path) {
  Launcher launcher;
  std::string error;
  if (!LoadLauncher(path, &launcher, &error)) return Fail(error);
  for (int s = 0; s < core::kSlotCount; ++s) {
    const core::Slot slot = static_cast<core::Slot>(s);
    std::printf("%s=%s\n", core::WideToUtf8(core::GetSlotInfo(slot).typeName).c_str(),
                core::SlotText(launcher.image, slot, launcher.places[s]).c_str());
  }
  uint32_t crc[2] = {};
  for (int variant = 0; variant < 2; ++variant) {
    const DWORD code =
        core::ExecutableCrc(&launcher.image, variant, &crc[variant], launcher.module.Get());
    if (code != ERROR_SUCCESS) return Fail("cannot compute the checksum" + SystemError(code));
  }
  std::printf("crc=%u\n", static_cast<unsigned>(crc[0]));
  // The two variants differ only when a slot starts the file or slots touch.
  if (crc[1] != crc[0]) std::printf("crc variant 1=%u\n", static_cast<unsigned>(crc[1]));
  return 0;
}

// Appends each line of text to refusals as an indented line.
void AddRefusal(const std::string& text, std::string* refusals) {
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    *refusals += "\n  " + text.substr(from, end - from);
  *refusals += "\n  " + text.substr(from);
}

int Set(const std::wstring& path, int argc, wchar_t** argv) {
  std::vector<core::SlotEdit> edits;
  std::wstring out = path;
  std::string refusals;
  for (int i = 0; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"--out") {
      if (i + 1 == argc) return Usage();
      out = argv[++i];
      continue;
    }
    core::SlotEdit edit;
    std::string error;
    if (core::ParseSlotEdit(argument, &edit, &error)) edits.push_back(edit);
    else AddRefusal(error, &refusals);
  }
  if (edits.empty() && refusals.empty()) return Usage();

  Launcher launcher;
  std::string error;
  if (!LoadLauncher(path, &launcher, &error)) return Fail(error);
  // The target is replaced below; its image mapping must be gone by then.
  launcher.module.Free();
  if (!edits.empty() && !core::PatchSlots(&launcher.image, launcher.places, edits, &error))
    AddRefusal(error, &refusals);
  if (!refusals.empty()) return Fail("refused, nothing written:" + refusals);
  if (!ReplaceFile(out, launcher.image, &error)) return Fail(error);
  // What the file now holds, read back from it.
  return Show(out);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[2]) == L"show") return Show(argv[1]);
  if (argc >= 4 && std::wstring(argv[2]) == L"set") return Set(argv[1], argc - 3, argv + 3);
  return Usage();
}
