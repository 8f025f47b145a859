#include "e2e/update_run_fixture.h"

#include <cstdio>
#include <functional>

#include "core/crc32.h"
#include "core/handle.h"
#include "core/text.h"
#include "support/child_process.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "test_paths.h"

namespace e2e {
namespace {

const wchar_t kClientClass[] = L"Talvex Game Client Window Class";
// Larger files are compared without printing them.
const size_t kPrintedFileBytes = 1u << 20;

// Appends every ".log" file below folder, depth first, in the order FindNextFileW lists them. A
// folder that cannot be searched adds nothing.
void CollectLogs(const std::wstring& folder, std::string* text) {
  WIN32_FIND_DATAW found;
  core::CScopedFindHandle search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!search.IsValid()) return;
  do {
    const std::wstring name = found.cFileName;
    // Without skipping these entries the recursion would descend into the folder itself or its
    // parent forever.
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CollectLogs(path, text);
    } else if (name.size() > 4 && name.compare(name.size() - 4, 4, L".log") == 0) {
      *text += test::ReadSharedFile(path);
    }
  } while (::FindNextFileW(search.Get(), &found));
}

}  // namespace

// A linear congruential generator whose state wraps modulo 2^32; each byte is the state's top
// eight bits, so one seed always gives the same bytes. For seed 1, the first state is 1103527590,
// and 1103527590 >> 24 = 65.
std::string NoiseBytes(size_t count, uint32_t seed) {
  std::string bytes(count, '\0');
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

uint64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Returns 0 for a missing file, so a poll on a part file that does not exist yet simply keeps
  // waiting.
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Log lines: "GET /game/bin.pkg?1.2.3 length=- range=bytes=0-1234".
std::vector<FileRequest> FileRequestsIn(const std::vector<std::string>& lines, size_t first) {
  std::vector<FileRequest> requests;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // For the line above, " /game/" starts at index 3, so the file name starts at 10 and ends at
    // '?', giving "bin.pkg". The range text starts 13 past " range=bytes=", and stoul stops at
    // '-', giving 0. Lines without both markers are skipped.
    const size_t range = line.find(" range=bytes=");
    const size_t path = line.find(" /game/");
    if (range == std::string::npos || path == std::string::npos) continue;
    const size_t end = line.find_first_of("? ", path + 7);
    requests.push_back({line.substr(path + 7, end - path - 7),
                        static_cast<uint32_t>(std::stoul(line.substr(range + 13)))});
  }
  return requests;
}

std::vector<test::TreeFile> ClientFiles() {
  return {
      {L"bin\\game.exe", NoiseBytes(300000, 1)},
      {L"bin\\core.dll", "core library"},
      {L"donn\u00e9es\\carte.dat", NoiseBytes(5000, 2) + "map"},
      {L"donn\u00e9es\\sons\\vent.ogg", "wind"},
      {L"GameClient.exe", test::ReadFileBytes(GAME_CLIENT_EXE_PATH)},
      {L"readme.txt", "read me"},
  };
}

// Packs are split as bin.pkg for "bin", data.pkg for "données" (UTF-8 bytes) and rest.pkg for "*".
// The literal is split after \xA9 because a following 'e' would otherwise continue the hex escape.
std::string Description(const std::string& modification) {
  return "{\"modification\": \"" + modification +
         "\", \"clientVersion\": \"1.2.3\", \"packs\": ["
         "{\"file\": \"bin.pkg\", \"type\": \"full\", \"files\": [\"bin\"]},"
         "{\"file\": \"data.pkg\", \"type\": \"full\", \"files\": [\"donn\xC3\xA9"
         "es\"]},"
         "{\"file\": \"rest.pkg\", \"type\": \"full\", \"files\": [\"*\"]}],"
         // What the stand-in client keeps beside itself (the launcher's own
         // files need no entry).
         " \"ignore\": [\"GameClient.cmdline.txt\", \"GameClient.messages.txt\"]}";
}

void UpdateRunTest::SetUp() {
  // The release folder sits under the served root, so "/game/" in a URL reaches it.
  release_ = root_ / L"serve\\game";
  // A blank in the path, as under "Program Files".
  install_ = root_ / L"install folder";
  ASSERT_TRUE(test::MakeFolder(root_ / L"serve"));
  ASSERT_TRUE(test::MakeFolder(install_));
  ASSERT_TRUE(server_.Start(root_ / L"serve")) << server_.Diagnostics();
  CloseClient();  // one a failed test left behind would be found by brand
}

void UpdateRunTest::TearDown() { CloseClient(); }

void UpdateRunTest::BuildRelease(const std::vector<test::TreeFile>& client,
                                 const std::string& modification, const std::wstring& launcher) {
  BuildReleaseFrom(client, Description(modification), launcher);
}

void UpdateRunTest::BuildReleaseFrom(const std::vector<test::TreeFile>& client,
                                     const std::string& description,
                                     const std::wstring& launcher) {
  // Each build writes its client to a new numbered folder, and the old release is removed, so no
  // pack or file from an earlier build stays served.
  const std::wstring folder = root_ / (L"client" + std::to_wstring(++releases_));
  ASSERT_TRUE(test::MakeFolder(folder));
  ASSERT_TRUE(test::WriteTree(folder, client));
  test::RemoveTree(release_);
  std::string log;
  test::ReleaseInputs inputs;
  inputs.client = folder;
  inputs.description = description;
  inputs.launcher = launcher;
  ASSERT_TRUE(test::BuildRelease(inputs, release_, &log)) << log;
}

std::wstring UpdateRunTest::BrandLauncher(const std::wstring& out, const std::wstring& extra) {
  std::string servers;
  // Joins several URLs with single blanks, for example "a b". With no URLs, the server's root URL
  // is used.
  for (const std::string& url : serverUrls_) servers += (servers.empty() ? "" : " ") + url;
  if (servers.empty()) servers = server_.Url("/");
  // SERVER_URL is quoted because it may hold several URLs. A failed Brand.exe adds a failure, but
  // the out path is still returned.
  const std::wstring arguments = L"\"" + std::wstring(LAUNCHER_EXE_PATH) +
                                 L"\" set \"SERVER_URL=" + core::Utf8ToWide(servers) +
                                 L"\" UPDATE_PATH=/game/ " + extra + L" --out \"" + out + L"\"";
  EXPECT_EQ(0, test::RunProcess(BRAND_EXE_PATH, arguments, root_.Path()));
  return out;
}

void UpdateRunTest::MakeInstallation(const std::wstring& launcher,
                                     const std::vector<test::TreeFile>& client) {
  ASSERT_TRUE(test::CopyFileTo(launcher, install_ + L"\\Launcher.exe"));
  ASSERT_TRUE(test::WriteFileBytes(install_ + L"\\guest.dat", ""));
  ASSERT_TRUE(test::WriteTree(install_, client));
}

std::string UpdateRunTest::InstallRelease(const std::vector<test::TreeFile>& client,
                                          const std::string& modification) {
  BuildRelease(client, modification);
  MakeInstallation(BrandLauncher(root_ / L"Branded.exe"), client);
  // With the release's manifest already in the installation, the launcher treats this release as
  // applied.
  const std::string manifest = test::ReadFileBytes(release_ + L"\\update.xml");
  EXPECT_TRUE(test::WriteFileBytes(install_ + L"\\update.xml", manifest));
  return manifest;
}

long UpdateRunTest::RunLauncher(const std::wstring& arguments) {
  test::ChildProcess launcher;
  // A launcher that cannot be started yields -1, so tests expecting 0 fail.
  if (!launcher.Start(install_ + L"\\Launcher.exe", arguments, install_)) return -1;
  return launcher.Wait(test::kLauncherHangGuardMs);
}

bool UpdateRunTest::WaitFor(const std::function<bool()>& condition) {
  return test::WaitUntil(condition, test::kLauncherHangGuardMs);
}

std::string UpdateRunTest::Logs() const { return LogsIn(install_); }

std::string UpdateRunTest::LogsIn(const std::wstring& folder) {
  std::string text;
  CollectLogs(folder, &text);
  return text;
}

std::vector<FileRequest> UpdateRunTest::NewFileRequests() {
  const std::vector<std::string> lines = server_.RequestLog();
  std::vector<FileRequest> requests = FileRequestsIn(lines, requestsSeen_);
  // Moving the cursor to the log's end is why a test calls this once before a run: that call
  // discards older requests.
  requestsSeen_ = lines.size();
  return requests;
}

std::string UpdateRunTest::PackBytes(const std::string& pack) const {
  return test::ReadFileBytes(release_ + L"\\" + core::Utf8ToWide(pack));
}

std::wstring UpdateRunTest::PartFile(const std::string& pack) const {
  const std::string bytes = PackBytes(pack);
  wchar_t name[64];
  // The name is the pack's CRC32 as eight uppercase hex digits, then a dot and its decimal size.
  // For example, a 5000-byte pack with CRC 0x1A2B3C4D maps to "\tmp\1A2B3C4D.5000".
  std::swprintf(name, 64, L"\\tmp\\%08X.%d", Crc32(bytes.data(), bytes.size()),
                static_cast<int>(bytes.size()));
  return install_ + name;
}

void UpdateRunTest::ExpectInstalled(const std::vector<test::TreeFile>& client) const {
  for (const test::TreeFile& file : client) {
    const std::string installed = test::ReadFileBytes(install_ + L"\\" + file.path);
    const std::string name = core::WideToUtf8(file.path);
    // Files over 1 MiB are compared with EXPECT_TRUE, so a mismatch prints only sizes rather than
    // both contents.
    if (file.bytes.size() <= kPrintedFileBytes) {
      EXPECT_EQ(file.bytes, installed) << name;
    } else {
      EXPECT_TRUE(file.bytes == installed)
          << name << ": " << installed.size() << " bytes installed of " << file.bytes.size();
    }
  }
}

std::string UpdateRunTest::ClientCommandLine() {
  // The launcher ends only after the client it started has signalled.
  const std::string text = test::ReadFileBytes(install_ + L"\\GameClient.cmdline.txt");
  CloseClient();
  return text;
}

void UpdateRunTest::CloseClient() {
  // Repeats until no window of that class is left, so several clients are all closed. Each one is
  // awaited until its window is gone.
  while (HWND client = ::FindWindowW(kClientClass, nullptr)) {
    ::PostMessageW(client, WM_CLOSE, 0, 0);
    WaitFor([client] { return !::IsWindow(client); });
  }
}

}  // namespace e2e
