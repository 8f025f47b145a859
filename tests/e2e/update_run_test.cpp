// The update run of the built launcher on a portable installation, against
// a release from the release builder on the stand-in distributor server:
// which ranges are asked for, what the installation holds afterwards, and
// the client the launcher starts at the end.
#include <windows.h>

#include <shellapi.h>

#include "core/handle.h"
#include "core/messages.h"
#include "core/text.h"
#include "e2e/update_run_fixture.h"
#include "support/child_process.h"
#include "support/launcher_run.h"
#include "support/native_process.h"
#include "support/process.h"

namespace e2e {
namespace {

// What lies in "tmp" before the run.
enum PartKind { kNoPart, kCompletePart, kWrongCrcPart, kPrefixPart };
const uint32_t kPrefix = 100000;

struct PartCase {
  const char* name;
  PartKind part;  // of bin.pkg
  std::vector<FileRequest> expected;
  const wchar_t* brand;       // further Brand.exe values
  const char* clientArgs;     // what the client's command line must hold
};

// One file missing (bin.pkg), one damaged (data.pkg), the rest intact.
const PartCase kPartCases[] = {
    {"MissingAndDamagedFiles", kNoPart, {{"bin.pkg", 0}, {"data.pkg", 0}},
     L"AFFILIATE_ID=aff7 REFERRER_ID=ref8 PROMOCODE=promo9",
     " -affiliateid aff7 -referrerid ref8 -promocode promo9"},
    {"CompletePartFileIsUnpackedWithoutRequest", kCompletePart, {{"data.pkg", 0}}, L"", ""},
    {"WrongCrcPartFileIsDownloadedAgain", kWrongCrcPart, {{"bin.pkg", 0}, {"data.pkg", 0}}, L"",
     ""},
    {"PartialPartFileIsResumed", kPrefixPart, {{"bin.pkg", kPrefix}, {"data.pkg", 0}}, L"", ""},
};

// The first argument of a command line, as the started program parses it.
std::wstring FirstArgument(const std::string& commandLine) {
  int count = 0;
  core::CScopedLocalMemory arguments(
      ::CommandLineToArgvW(core::Utf8ToWide(commandLine).c_str(), &count));
  if (!arguments.IsValid() || count < 1) return L"";
  return static_cast<LPWSTR*>(arguments.Get())[0];
}

void PrintTo(const PartCase& c, std::ostream* out) { *out << c.name; }

class PartFiles : public UpdateRunTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(PartFiles, OnlyTheAffectedPacksAreFetchedAndTheClientStarts) {
  const PartCase& c = GetParam();
  const std::vector<test::TreeFile> client = ClientFiles();
  BuildRelease(client, "r1");
  std::vector<test::TreeFile> installed = client;
  installed.erase(installed.begin() + 1);                         // bin\core.dll missing
  installed[1].bytes[installed[1].bytes.size() / 2] ^= 0x20;  // données\carte.dat damaged
  MakeInstallation(BrandLauncher(root_ / L"Branded.exe", c.brand), installed);

  const std::string pack = PackBytes("bin.pkg");
  ASSERT_TRUE(test::MakeFolder(install_ + L"\\tmp"));
  std::string part = pack;
  if (c.part == kWrongCrcPart) part[part.size() / 3] ^= 1;
  if (c.part == kPrefixPart) part.resize(kPrefix);
  if (c.part != kNoPart) {
    ASSERT_TRUE(test::WriteFileBytes(PartFile("bin.pkg"), part));
  }

  ASSERT_EQ(0, RunLauncher());
  EXPECT_EQ(c.expected, NewFileRequests());
  ExpectInstalled(client);
  EXPECT_EQ(test::ReadFileBytes(release_ + L"\\update.xml"),
            test::ReadFileBytes(install_ + L"\\update.xml"));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((install_ + L"\\tmp").c_str()));
  const std::string logs = Logs();
  EXPECT_NE(std::string::npos, logs.find("Finish unpack thread .. OK")) << logs;

  // The installation folder has a blank: the client's path still reaches
  // it as one argument, and the arguments after it are as they always were.
  const std::string commandLine = ClientCommandLine();
  const std::wstring clientPath = install_ + L"\\GameClient.exe";
  EXPECT_EQ(clientPath, FirstArgument(commandLine)) << commandLine;
  EXPECT_EQ(0u, commandLine.find("\"" + core::WideToUtf8(clientPath) + "\" -server " +
                                 server_.Url("")))
      << commandLine;
  EXPECT_NE(std::string::npos, commandLine.find(" -appID \"AppID_")) << commandLine;
  EXPECT_NE(std::string::npos, commandLine.find(c.clientArgs)) << commandLine;
}

INSTANTIATE_TEST_SUITE_P(UpdateRun, PartFiles, ::testing::ValuesIn(kPartCases),
                         [](const ::testing::TestParamInfo<PartCase>& info) {
                           return std::string(info.param.name);
                         });

size_t CountRequests(const std::vector<std::string>& log, const std::string& file) {
  size_t count = 0;
  for (const std::string& line : log) count += line.find("/game/" + file) != std::string::npos;
  return count;
}

// The server breaks every answer for bin.pkg after some bytes; the launcher
// keeps what arrived, is closed while it retries, and the next start asks
// only for the bytes after its part file.
TEST_F(UpdateRunTest, InterruptedDownloadResumesAfterThePartFile) {
  const std::vector<test::TreeFile> client = ClientFiles();
  BuildRelease(client, "r1");
  std::vector<test::TreeFile> installed(client.begin() + 1, client.end());  // no bin\game.exe
  MakeInstallation(BrandLauncher(root_ / L"Branded.exe"), installed);
  const std::wstring drop = release_ + L"\\bin.pkg.drop";
  ASSERT_TRUE(test::WriteFileBytes(drop, "60000"));

  {
    test::ChildProcess launcher;
    ASSERT_TRUE(launcher.Start(install_ + L"\\Launcher.exe", L"", install_));
    ASSERT_TRUE(WaitFor([&] { return CountRequests(server_.RequestLog(), "bin.pkg") >= 2; }));
    HWND dialog = launcher.FindDialog();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(test::PostLauncherExit(dialog));
    ASSERT_EQ(0, launcher.Wait(test::kLauncherHangGuardMs));
  }
  const uint32_t kept = static_cast<uint32_t>(test::ReadFileBytes(PartFile("bin.pkg")).size());
  const std::string pack = PackBytes("bin.pkg");
  ASSERT_GT(kept, 0u);
  ASSERT_LT(kept, pack.size());
  EXPECT_EQ(pack.substr(0, kept), test::ReadFileBytes(PartFile("bin.pkg")));

  ASSERT_TRUE(::DeleteFileW(drop.c_str()));
  NewFileRequests();
  ASSERT_EQ(0, RunLauncher());
  const std::vector<FileRequest> requests = NewFileRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ((FileRequest{"bin.pkg", kept}), requests.front());
  ExpectInstalled(client);
  EXPECT_FALSE(ClientCommandLine().empty());
}

// A release names a launcher other than the installed one: it is
// downloaded, verified, written as "Launcher.tmp.exe" and started with
// "/restart"; that copy replaces "Launcher.exe", which updates the client.
TEST_F(UpdateRunTest, NewLauncherReplacesTheInstalledOne) {
  // The release builder serves the launcher under its own file name.
  ASSERT_TRUE(test::MakeFolder(root_ / L"new"));
  const std::wstring branded = BrandLauncher(root_ / L"new\\Launcher.exe");
  const std::vector<test::TreeFile> client = ClientFiles();
  BuildRelease(client, "r1", branded);
  // The installed launcher differs in size (bytes after its image).
  const std::wstring old = root_ / L"Old.exe";
  ASSERT_TRUE(test::WriteFileBytes(old, test::ReadFileBytes(branded) + std::string(16, 'x')));
  std::vector<test::TreeFile> installed(client.begin() + 1, client.end());
  MakeInstallation(old, installed);

  ASSERT_EQ(0, RunLauncher());
  // The copy and the new launcher run on by themselves.
  ASSERT_TRUE(WaitFor([&] {
    const std::string logs = Logs();
    size_t finished = 0;
    for (size_t at = logs.find("Launcher finished"); at != std::string::npos;
         at = logs.find("Launcher finished", at + 1))
      ++finished;
    return finished >= 3;
  })) << Logs();
  const std::vector<FileRequest> requests = NewFileRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ((FileRequest{"Launcher.exe", 0}), requests.front());
  EXPECT_EQ((FileRequest{"bin.pkg", 0}), requests.back());
  const std::string logs = Logs();
  // The copy's path, with the blank of its folder, is one argument: what
  // it logs after its own name is "/restart" alone.
  for (const char* line : {"Create process Launcher.tmp.exe from Launcher.exe",
                           "Command line:\r\n/restart\r\n",
                           "Runned temp copy of launcher",
                           "Copy Launcher.tmp.exe to Launcher.exe",
                           "Create process Launcher.exe from Launcher.tmp.exe",
                           "delete Launcher.tmp.exe"})
    EXPECT_NE(std::string::npos, logs.find(line)) << line << "\n" << logs;
  EXPECT_EQ(test::ReadFileBytes(branded), test::ReadFileBytes(install_ + L"\\Launcher.exe"));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES,
            ::GetFileAttributesW((install_ + L"\\Launcher.tmp.exe").c_str()));
  ExpectInstalled(client);
  EXPECT_FALSE(ClientCommandLine().empty());
}

// The installed client still matches its manifest, so the launcher starts it
// and downloads the new release hidden: the packs stay in "tmp" with
// "silent.dat". The next start unpacks them without a request.
TEST_F(UpdateRunTest, SilentDownloadIsUnpackedByTheNextStart) {
  const std::vector<test::TreeFile> before = ClientFiles();
  const std::string oldManifest = InstallRelease(before, "r1");
  std::vector<test::TreeFile> after = before;
  after.back().bytes = "read me again";  // readme.txt, in rest.pkg
  BuildRelease(after, "r1");
  const std::wstring silentMark = install_ + L"\\silent.dat";

  {
    test::ChildProcess launcher;
    ASSERT_TRUE(launcher.Start(install_ + L"\\Launcher.exe", L"", install_));
    // silent.dat comes just before the silent download reports its end.
    ASSERT_TRUE(WaitFor(
        [&] { return ::GetFileAttributesW(silentMark.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    // The finishing balloon times out.
    const std::vector<HWND> dialogs = test::ProcessDialogs(launcher.Id(), false);
    ASSERT_FALSE(dialogs.empty());
    for (HWND dialog : dialogs)
      ::PostMessageW(dialog, core::eWindowsMessage_IconTrayCallbackMessage, 1, NIN_BALLOONTIMEOUT);
    ASSERT_EQ(0, launcher.Wait(test::kLauncherHangGuardMs));
  }
  EXPECT_NE(std::string::npos, Logs().find("Exit .. silentDownload_finish")) << Logs();
  EXPECT_EQ((std::vector<FileRequest>{{"rest.pkg", 0}}), NewFileRequests());
  EXPECT_EQ(PackBytes("rest.pkg"), test::ReadFileBytes(PartFile("rest.pkg")));
  ExpectInstalled(before);
  EXPECT_EQ(oldManifest, test::ReadFileBytes(install_ + L"\\update.xml"));
  CloseClient();

  ASSERT_EQ(0, RunLauncher());
  EXPECT_TRUE(NewFileRequests().empty());
  EXPECT_NE(std::string::npos, Logs().find("bCanRun = false")) << Logs();
  ExpectInstalled(after);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(silentMark.c_str()));
  EXPECT_EQ(test::ReadFileBytes(release_ + L"\\update.xml"),
            test::ReadFileBytes(install_ + L"\\update.xml"));
  EXPECT_FALSE(ClientCommandLine().empty());
}

// A launcher killed at the end of its run left the packs it had unpacked
// in "tmp"; the next start finds the release installed, downloads nothing,
// starts the client and removes the part files, which nothing needs.
TEST_F(UpdateRunTest, LeftPartFilesGoWhenTheReleaseIsInstalled) {
  const std::vector<test::TreeFile> client = ClientFiles();
  InstallRelease(client, "r1");
  ASSERT_TRUE(test::MakeFolder(install_ + L"\\tmp"));
  ASSERT_TRUE(test::WriteFileBytes(PartFile("bin.pkg"), PackBytes("bin.pkg")));

  ASSERT_EQ(0, RunLauncher());
  EXPECT_TRUE(NewFileRequests().empty());
  EXPECT_FALSE(ClientCommandLine().empty());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((install_ + L"\\tmp").c_str()))
      << Logs();
  ExpectInstalled(client);
}

// The launcher dies (its Linux process killed) while a 300 MB pack arrives
// slowly: what it had received is in the part file up to the unpacker's
// bound, the next start asks for the rest only, and the installation ends
// byte-exact.
TEST_F(UpdateRunTest, KilledLauncherResumesFromThePartFile) {
  const uint64_t kPack = 300u << 20;
  const uint64_t kKillAfter = 60u << 20;
  // Blocks waiting for the part file, the transport's reading step and the
  // block on its way to the window, and what the sockets buffer.
  const uint64_t kLossBound = 16u << 20;
  std::vector<test::TreeFile> client = ClientFiles();
  client.push_back({L"bin\\big.dat", NoiseBytes(static_cast<size_t>(kPack), 3)});
  BuildRelease(client, "r1");
  std::vector<test::TreeFile> installed(client.begin() + 1, client.end() - 1);
  MakeInstallation(BrandLauncher(root_ / L"Branded.exe"), installed);
  const std::wstring rate = release_ + L"\\bin.pkg.rate";
  ASSERT_TRUE(test::WriteFileBytes(rate, "25000000"));

  const std::wstring part = PartFile("bin.pkg");
  {
    test::ChildProcess launcher;
    ASSERT_TRUE(launcher.Start(install_ + L"\\Launcher.exe", L"", install_));
    ASSERT_TRUE(WaitFor([&] { return FileSize(part) >= kKillAfter; }));
    // Only this test's launcher: its path holds the test's folder name.
    const std::wstring folder = root_.Path().substr(root_.Path().find_last_of(L' ') + 1);
    int code = -1;
    ASSERT_TRUE(test::RunNativeProgram(L"Z:\\usr\\bin\\pkill",
                                       {"-9", "-f", " " + core::WideToUtf8(folder) +
                                                        ".install folder.Launcher\\.exe"},
                                       root_ / L"pkill.txt", 10000, &code));
    ASSERT_EQ(0, code);
    // Wine reports no exit code for a process killed under it.
    ASSERT_NE(-1, launcher.Wait(test::kLauncherHangGuardMs));
  }
  std::string sentText;
  ASSERT_TRUE(test::WaitForFile(release_ + L"\\bin.pkg.sent", 1000, &sentText));
  const uint64_t sent = std::stoull(sentText);
  const uint64_t kept = FileSize(part);
  ASSERT_GE(kept, kKillAfter);
  ASSERT_LT(kept, kPack);
  EXPECT_LE(sent - kept, kLossBound) << "sent " << sent << ", kept " << kept;

  ASSERT_TRUE(::DeleteFileW(rate.c_str()));
  NewFileRequests();
  ASSERT_EQ(0, RunLauncher());
  const std::vector<FileRequest> requests = NewFileRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ((FileRequest{"bin.pkg", static_cast<uint32_t>(kept)}), requests.front());
  ExpectInstalled(client);
}

}  // namespace
}  // namespace e2e
