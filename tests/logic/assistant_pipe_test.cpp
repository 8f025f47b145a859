// The launcher's side of the assistant driving the real assistant (the built
// Launcher.exe copied into the temporary folder and started through
// ShellExecuteExW with "/assistant" and this test's window), then reading
// back from the assistant's log the bytes that crossed the pipe. Also the
// processes that must get nothing: a pipe squatter, a foreign client, and an
// assistant pointed at another process's window.
#include "logic/assistant_client.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "shell/folder_tree.h"
#include "shell/shortcuts.h"
#include "core/file.h"
#include "core/messages.h"
#include "core/quoted_command.h"
#include "core/text.h"
#include "logic/assistant_inputs.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace {

// Bound for every wait on the assistant process and for each message pump, so a stuck assistant
// fails a test instead of hanging it.
const DWORD kWaitMs = 60000;
// Class of the test's own hidden window, which receives the assistant's result messages in place
// of the launcher's dialog.
const wchar_t kWindowClass[] = L"AssistantPipeTestWindow";

// One message as it reached the window, kept in arrival order so tests can check what came first
// and what the last one carried in lParam.
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Reads up to chars UTF-16 units from offset, two bytes at a time through memcpy because offset
// need not be aligned; the caller must keep offset + 2 * chars within bytes unless a zero unit
// comes first.
std::wstring Utf16At(const std::string& bytes, size_t offset, size_t chars) {
  std::wstring text;
  for (size_t i = 0; i < chars; ++i) {
    wchar_t c = 0;
    std::memcpy(&c, bytes.data() + offset + 2 * i, 2);
    // Stops at the first zero unit, so a field comes back without its zero padding.
    if (!c) break;
    text += c;
  }
  return text;
}

// Four bytes at offset, read in the machine's byte order through memcpy so no alignment is needed.
uint32_t WordAt(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// The UTF-16 text at offset fills its array of chars characters, zero-padded.
void ExpectField(const std::string& bytes, size_t offset, size_t chars, const std::wstring& text,
                 const char* name) {
  // Checked before any read, so a short transfer fails the test instead of reading past the end of
  // bytes.
  ASSERT_LE(offset + 2 * chars, bytes.size()) << name;
  EXPECT_EQ(Utf16At(bytes, offset, chars), text) << name;
  // The padding check: for "talvex" in a 33-character field, text ends at byte 12 and bytes 12 to
  // 65 must all be zero.
  for (size_t i = 2 * text.size(); i < 2 * chars; ++i)
    ASSERT_EQ(bytes[offset + i], '\0') << name << " byte " << i;
}

// Each test gets a fresh folder made the process's TMP and TEMP, a log the client writes into, and
// a hidden window whose assistant messages feed the client; those messages are only handled while
// a test pumps or sends them.
class AssistantPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept with a trailing backslash to compare with folders taken from paths, as in the
    // unique-name test.
    temp_ = folder_.Path() + L"\\";
    ::SetEnvironmentVariableW(L"TMP", folder_.Path().c_str());
    ::SetEnvironmentVariableW(L"TEMP", folder_.Path().c_str());
    // Confirms the environment change took effect, so the assistant's copy and its log land in
    // this test's folder.
    ASSERT_EQ(core::TemporaryFolder(), temp_);
    // UTF-8 and a flush after each write let the test read the log file mid-run and see every line
    // written so far.
    log_.SetUtf8(true);
    log_.SetFlushEachWrite(true);
    // Opened before the client gets it, so the client's steps are logged from the first one.
    ASSERT_TRUE(log_.Open((folder_ / L"launcher.log").c_str()));
    client_.SetLog(&log_);
    RegisterWindowClass();
    // The fixture pointer travels as the creation parameter; WindowProc stores it on WM_NCCREATE.
    window_ = ::CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, this);
    ASSERT_TRUE(window_);
    // The sample inputs under this test's folder, plus three fields the sample leaves unset.
    inputs_ = test::SampleAssistantInputs(folder_.Path());
    inputs_.iconName = L"Talvex";
    inputs_.urlInfoAbout = L"about";
    inputs_.iconCreateProgramsFolder = true;
  }
  // Window first, then up to kWaitMs for the assistant to end so its files and registry work are
  // finished before the registration is removed and the environment restored.
  void TearDown() override {
    if (window_) ::DestroyWindow(window_);
    if (assistant_.IsValid()) ::WaitForSingleObject(assistant_.Get(), kWaitMs);
    RemoveRegistration();
    ::SetEnvironmentVariableW(L"TMP", nullptr);
    ::SetEnvironmentVariableW(L"TEMP", nullptr);
  }

  // What an install command leaves in the prefix: the product's keys, its
  // uninstall entry and its Programs folder.
  void RemoveRegistration() {
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, inputs_.regPath.c_str());
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE,
                   (L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + inputs_.fullName +
                    L" 0").c_str());
    // An empty path means there is no folder to remove.
    const std::wstring programs = shell::ShortcutFolder(CSIDL_COMMON_PROGRAMS, inputs_.fullName);
    if (!programs.empty()) shell::RemoveFolderTree(programs);
  }
  // Registered again in each SetUp; once the class exists RegisterClassW fails and the existing
  // registration stays usable, so its result is ignored.
  static void RegisterWindowClass() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &AssistantPipe::WindowProc;
    wc.lpszClassName = kWindowClass;
    ::RegisterClassW(&wc);
  }
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE is the first message that carries lpCreateParams; before it GWLP_USERDATA is
    // zero, self is null and everything goes to DefWindowProcW.
    if (message == WM_NCCREATE)
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(
                                                     reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<AssistantPipe*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Only the two assistant messages reach the fixture; all others get default handling.
    if (self && (message == core::eWindowsMessage_LauncherAssistantInitResult ||
                 message == core::eWindowsMessage_LauncherAssistantWorkResult)) {
      self->OnAssistantMessage(message, wParam, lParam);
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  // Every message is recorded; an init result is answered by the client with inputs_, and a work
  // result is either a progress report or a final result.
  void OnAssistantMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    messages_.push_back({message, wParam, lParam});
    if (message == core::eWindowsMessage_LauncherAssistantInitResult) {
      initOutcomes_.push_back(client_.OnInitResult(wParam, lParam, inputs_));
      return;
    }
    const logic::CAssistantClient::WorkResult result = client_.OnWorkResult(wParam, lParam);
    // A progress report carries its percentage in the error field, for example 0 and then 100.
    if (result.progress) progress_.push_back(static_cast<int>(result.error));
    else results_.push_back(result);
  }

  // Checks done before each wait, waits up to 50 ms for any input, then dispatches everything
  // queued so handlers run on this thread; the unsigned tick difference stays right across a
  // GetTickCount wraparound.
  bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = kWaitMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
      if (::GetTickCount() - start > timeoutMs) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
    return true;
  }

  // Starts the assistant for command and keeps a handle to wait for its end.
  void Start(uint32_t command) {
    // The client copies and starts the built launcher found at LAUNCHER_EXE_PATH, with this window
    // as the receiver of its messages.
    ASSERT_EQ(client_.RunAssistant(command, window_, LAUNCHER_EXE_PATH),
              logic::CAssistantClient::RunResult::Started);
    // SYNCHRONIZE is the only access needed to wait for the process to end.
    assistant_.Reset(::OpenProcess(SYNCHRONIZE, FALSE, client_.ProcessId()));
    ASSERT_TRUE(assistant_.IsValid());
  }
  // Starts the command, pumps until the first final result, dumps both logs if none comes, then
  // requires the assistant to end within kWaitMs.
  void RunToResult(uint32_t command) {
    Start(command);
    ASSERT_TRUE(PumpUntil([this] { return !results_.empty(); }))
        << "launcher:\n" << LauncherLog() << "assistant:\n" << AssistantLog();
    ASSERT_EQ(::WaitForSingleObject(assistant_.Get(), kWaitMs), WAIT_OBJECT_0);
  }

  std::string LauncherLog() { return test::ReadSharedFile(folder_ / L"launcher.log"); }
  // The assistant writes its log beside its copy, named as the copy plus ".log".
  std::string AssistantLog() { return test::ReadSharedFile(client_.CopyPath() + L".log"); }
  // The bytes the assistant logged as received, rebuilt from its hex rows.
  std::string Received() {
    const std::string log = AssistantLog();
    size_t at = log.find("Received ");
    std::string bytes;
    // Empty when the assistant logged nothing as received.
    if (at == std::string::npos) return bytes;
    // Rows begin on the line after the "Received " header.
    at = log.find('\n', at) + 1;
    while (log.compare(at, 2, "  ") == 0 && log.size() > at + 8 && log[at + 6] == ':') {
      const size_t end = log.find('\n', at);
      const std::string hex = log.substr(at + 8, end - at - 8);
      // Stops at '\r' so a CRLF line ending adds no stray byte.
      for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\r'; i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      // The loop ends at the first line not shaped like a row.
      at = end + 1;
    }
    return bytes;
  }

  test::TempFolder folder_;
  std::wstring temp_;
  core::CLogImplW log_;
  logic::CAssistantClient client_;
  logic::AssistantInputs inputs_;
  HWND window_ = nullptr;
  core::CScopedHandle assistant_;
  // Every assistant message in arrival order; the vectors below split them by kind.
  std::vector<Message> messages_;
  std::vector<logic::CAssistantClient::InitOutcome> initOutcomes_;
  std::vector<logic::CAssistantClient::WorkResult> results_;
  std::vector<int> progress_;
};

TEST_F(AssistantPipe, InstallRecordAndIconsCrossByteForByte) {
  // Install sends the command word followed by the whole record and its icon entries.
  RunToResult(core::eLauncherCmd_Install);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0].message, core::eWindowsMessage_LauncherAssistantInitResult);
  // wParam names the assistant's process, and lParam 0 marks a connection without error.
  EXPECT_EQ(messages_[0].wParam, client_.ProcessId());
  EXPECT_EQ(messages_[0].lParam, 0);
  ASSERT_EQ(initOutcomes_.size(), 1u);
  EXPECT_EQ(initOutcomes_[0], logic::CAssistantClient::InitOutcome::Sent);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0].command, 1u);
  EXPECT_EQ(results_[0].error, 0u);

  const std::string bytes = Received();
  // Four bytes of command word, 5148 bytes of record and two icon entries of 654 bytes each: 6460
  // bytes.
  ASSERT_EQ(bytes.size(), 4u + 5148u + 2u * 654u) << AssistantLog();
  EXPECT_EQ(WordAt(bytes, 0), 1u);
  // The record starts right after the command word.
  const size_t r = 4;
  EXPECT_EQ(WordAt(bytes, r + 0), 1u);
  // Each field takes twice its character count: 261 characters from r + 4 fill 522 bytes up to r +
  // 526, where the user name begins; the offsets below follow the same sum up to the flags at r +
  // 5140.
  ExpectField(bytes, r + 4, 261, inputs_.installFolder, "chInstallFolder");
  // The user name cannot be known ahead, so it is read first, required to contain a backslash, and
  // then only its padding is checked.
  const std::wstring user = Utf16At(bytes, r + 526, 257);
  EXPECT_NE(user.find(L'\\'), std::wstring::npos) << "DOMAIN\\user";
  ExpectField(bytes, r + 526, 257, user, "chUserName");
  ExpectField(bytes, r + 1040, 33, L"talvex", "chShortName");
  ExpectField(bytes, r + 1106, 65, L"Talvex Online", "chFullName");
  ExpectField(bytes, r + 1236, 65, L"Talvex", "chIconName");
  ExpectField(bytes, r + 1366, 261, L"SOFTWARE\\Talvex\\Game", "chRegPath");
  // Fields the inputs leave unset arrive as "empty".
  ExpectField(bytes, r + 1888, 261, L"empty", "chHelpLink");
  ExpectField(bytes, r + 2410, 261, L"https://a.example/about", "chUrlInfoAbout");
  ExpectField(bytes, r + 2932, 261, L"empty", "chUrlUpdateInfo");
  ExpectField(bytes, r + 3454, 261, logic::DesktopShortcutFolder(), "chLnkDesctopIcon");
  ExpectField(bytes, r + 3976, 65, L"Launcher.exe", "chLauncherName");
  // Install folder joined with the client process path.
  ExpectField(bytes, r + 4106, 517, inputs_.installFolder + L"\\bin\\client.exe", "chTemp");
  EXPECT_EQ(bytes[r + 5140], 1);  // bIconPrograms
  EXPECT_EQ(bytes[r + 5141], 1);  // bIconProgramsFolder
  EXPECT_EQ(bytes[r + 5142], 0);  // bIconStartMenu
  EXPECT_EQ(bytes[r + 5143], 0);
  // Icon count: the two entries of intAppChanges.
  EXPECT_EQ(WordAt(bytes, r + 5144), 2u);
  const struct {
    const wchar_t* name;
    const wchar_t* exec;
    char action;
  } icons[] = {{L"Editor", L"editor\\edit.exe", 1}, {L"Old tool", L"old.exe", 0}};
  for (size_t i = 0; i < 2; ++i) {
    // Each entry is a 65-character name (130 bytes), then a 261-character path (522 bytes) up to
    // byte 652, an action byte and a zero byte.
    const size_t at = r + 5148 + i * 654;
    ExpectField(bytes, at, 65, icons[i].name, "Name");
    ExpectField(bytes, at + 130, 261, icons[i].exec, "Exec");
    // 1 for the added application, 0 for the removed one.
    EXPECT_EQ(bytes[at + 652], icons[i].action);
    EXPECT_EQ(bytes[at + 653], 0);
  }

  // 0 and 100 always; the reports in between come microseconds apart, so
  // most are dropped.
  ASSERT_GE(progress_.size(), 2u);
  EXPECT_EQ(progress_.front(), 0);
  EXPECT_EQ(progress_.back(), 100);
  EXPECT_LT(progress_.size(), 8u);
  for (size_t i = 1; i < progress_.size(); ++i) EXPECT_LT(progress_[i - 1], progress_[i]);

  const std::string launcherLog = LauncherLog();
  EXPECT_NE(launcherLog.find("Unpacking LauncherAssistant to temp .. OK"), std::string::npos);
  // The pipe's name ends with the copy's file name.
  EXPECT_NE(launcherLog.find("Pipe name: \\\\.\\pipe\\launcher_LauncherAssistant.exe"),
            std::string::npos);
  EXPECT_NE(launcherLog.find("Run LauncherAssistant .. OK"), std::string::npos);
  EXPECT_NE(launcherLog.find("::eLauncherCmd_Install .. OK"), std::string::npos);
  EXPECT_NE(launcherLog.find("--- SendDataToAssistant ---"), std::string::npos);
  EXPECT_NE(launcherLog.find("  chTemp = " + core::WideToUtf8(inputs_.installFolder)),
            std::string::npos);
  EXPECT_NE(launcherLog.find("  Action = Del"), std::string::npos);
  const std::string assistantLog = AssistantLog();
  EXPECT_NE(assistantLog.find("launcherAssistant started"), std::string::npos);
  // Its command line quotes its path (the temporary folder has a space).
  EXPECT_NE(assistantLog.find("Command line: \"" + core::WideToUtf8(client_.CopyPath()) + "\""),
            std::string::npos)
      << assistantLog;
  EXPECT_NE(assistantLog.find("Pipe closed"), std::string::npos);
}

TEST_F(AssistantPipe, InstallKBIsTheCommandWordAlone) {
  RunToResult(core::eLauncherCmd_InstallKB);
  // Built with length 4 because the literal holds zero bytes that would otherwise end it.
  EXPECT_EQ(Received(), std::string("\x02\x00\x00\x00", 4)) << AssistantLog();
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0].command, 2u);
  // No package was downloaded: nothing to start.
  EXPECT_EQ(results_[0].error, static_cast<uint32_t>(core::eAssistantError_UpdateNotStarted));
  EXPECT_EQ(progress_, (std::vector<int>{0, 100}));
  // A second connection report, whoever sends it, sends nothing again.
  const size_t before = LauncherLog().size();
  ::SendMessageW(window_, core::eWindowsMessage_LauncherAssistantInitResult, client_.ProcessId(), 0);
  const std::string added = LauncherLog().substr(before);
  EXPECT_NE(added.find("::eLauncherCmd_Init .. already connected, ignored"), std::string::npos);
  // The pending command is not sent a second time.
  EXPECT_EQ(added.find("InstallKB"), std::string::npos) << added;
}

TEST_F(AssistantPipe, IconCountZeroIsFollowedByNothing) {
  inputs_.intAppChanges.clear();
  RunToResult(core::eLauncherCmd_IconUpdate);
  const std::string bytes = Received();
  ASSERT_EQ(bytes.size(), 4u + 5148u) << AssistantLog();
  // The count word is zero and no icon entries follow it.
  EXPECT_EQ(WordAt(bytes, 4 + 5144), 0u);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0].command, 5u);
  EXPECT_EQ(results_[0].error, 0u);
  // This command reports 50 and 100 only.
  EXPECT_EQ(progress_, (std::vector<int>{50, 100}));
}

// 10 is not a command word, yet the assistant still answers it.
TEST_F(AssistantPipe, WordTenIsAnsweredWithUnknownPipeCmd) {
  RunToResult(10);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0].command, 10u);
  EXPECT_EQ(results_[0].error, static_cast<uint32_t>(core::UnknownPipeCmd));
  EXPECT_FALSE(results_[0].known);
  EXPECT_NE(LauncherLog().find("\nerror: unknown eLauncherCmd"), std::string::npos);
  // The assistant logs the error code it sets.
  EXPECT_NE(AssistantLog().find("setLastAssistantError: error = 13"), std::string::npos);
}

TEST_F(AssistantPipe, AnExistingCopyGivesAUniqueNameAndThePipeFollowsIt) {
  // A file already holding the default name forces the client to pick another name for the copy.
  ASSERT_TRUE(test::WriteFileBytes(temp_ + L"LauncherAssistant.exe", "in use"));
  inputs_.intAppChanges.clear();
  RunToResult(core::eLauncherCmd_IconUpdate);
  const std::wstring copy = client_.CopyPath();
  const std::wstring name = core::FileNameOf(copy);
  // Same folder, another name that keeps the "Lau" prefix and the ".exe" extension.
  EXPECT_EQ(core::FolderOf(copy) + L"\\", temp_);
  EXPECT_NE(name, L"LauncherAssistant.exe");
  EXPECT_EQ(name.substr(0, 3), L"Lau");
  EXPECT_EQ(name.substr(name.size() - 4), L".exe");
  // The pipe's name follows the copy's name.
  EXPECT_EQ(client_.PipeName(), L"\\\\.\\pipe\\launcher_" + name);
  EXPECT_NE(AssistantLog().find("OpenPipe '\\\\.\\pipe\\launcher_" + core::WideToUtf8(name) + "' - ok"),
            std::string::npos);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0].error, 0u);
}

TEST_F(AssistantPipe, CancelAfterTheAssistantEndedReturnsAtOnce) {
  RunToResult(core::eLauncherCmd_GetRights);
  const DWORD start = ::GetTickCount();
  EXPECT_TRUE(client_.CancelAssistant());
  // The assistant has already ended, so cancelling must not wait anywhere near kWaitMs.
  EXPECT_LT(::GetTickCount() - start, 5000u);
  EXPECT_NE(LauncherLog().find("Sending cancel to launcher assistant"), std::string::npos);
  // The first cancel released the handle, so a second one has nothing to act on.
  EXPECT_FALSE(client_.CancelAssistant()) << "nothing held any more";
}

// A process that makes the pipe's name first, with room for more instances,
// would receive the elevated assistant: the launcher does not go on.
TEST_F(AssistantPipe, APipeMadeFirstByAnotherProcessStopsTheLauncher) {
  // Created before the launcher with unlimited instances, so this process owns the first instance
  // of the pipe's name.
  core::CScopedFileHandle squatter(::CreateNamedPipeW(
      L"\\\\.\\pipe\\launcher_LauncherAssistant.exe", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
      PIPE_UNLIMITED_INSTANCES, 1024, 1024, 0, nullptr));
  ASSERT_TRUE(squatter.IsValid());
  EXPECT_EQ(client_.RunAssistant(core::eLauncherCmd_Install, window_, LAUNCHER_EXE_PATH),
            logic::CAssistantClient::RunResult::PipeFailed);
  EXPECT_EQ(client_.ProcessId(), 0u);
  const std::string log = LauncherLog();
  // The launcher's own creation of the pipe fails and it starts no assistant.
  EXPECT_NE(log.find(" create .. Fail"), std::string::npos) << log;
  EXPECT_EQ(log.find("Run LauncherAssistant"), std::string::npos) << log;
}

// A client that connects before the assistant and claims to be it gets
// nothing; the assistant then finds no pipe and says so.
TEST_F(AssistantPipe, AForeignClientBeforeTheAssistantGetsNothing) {
  // The assistant is started but nothing is pumped, so its init message waits while the foreign
  // client connects.
  Start(core::eLauncherCmd_Install);
  core::CScopedFileHandle foreign(::CreateFileW(client_.PipeName().c_str(),
                                                GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
  // Failure here means the assistant took the pipe's only instance first.
  ASSERT_TRUE(foreign.IsValid()) << "the assistant connected first: " << ::GetLastError();
  ::SendMessageW(window_, core::eWindowsMessage_LauncherAssistantInitResult, ::GetCurrentProcessId(), 0);
  ASSERT_EQ(initOutcomes_.size(), 1u);
  EXPECT_EQ(initOutcomes_[0], logic::CAssistantClient::InitOutcome::Failed);
  char byte = 0;
  DWORD read = 0;
  // Either the read fails or it returns no byte.
  EXPECT_FALSE(::ReadFile(foreign.Get(), &byte, 1, &read, nullptr) && read == 1);
  EXPECT_NE(LauncherLog().find("not the assistant"), std::string::npos) << LauncherLog();

  // Pumping now delivers the assistant's own init message, whose lParam reports that it could not
  // open the pipe.
  ASSERT_TRUE(PumpUntil([this] { return initOutcomes_.size() == 2; }));
  EXPECT_EQ(messages_.back().lParam, core::CntOpenPipe);
  ASSERT_EQ(::WaitForSingleObject(assistant_.Get(), kWaitMs), WAIT_OBJECT_0);
  const std::string assistantLog = AssistantLog();
  EXPECT_NE(assistantLog.find("' - fail"), std::string::npos) << assistantLog;
  EXPECT_EQ(assistantLog.find("Received"), std::string::npos) << assistantLog;
  EXPECT_NE(LauncherLog().find(" .. error: CntOpenPipe, GetLastError() = "), std::string::npos);
}

// An assistant whose pipe server is not the process of the window it was
// given reads nothing and logs why.
TEST_F(AssistantPipe, AnAssistantGivenAnotherProcesssWindowReadsNothing) {
  // The desktop window belongs to another process, checked on the next lines.
  HWND other = ::GetDesktopWindow();
  DWORD owner = 0;
  ::GetWindowThreadProcessId(other, &owner);
  ASSERT_NE(owner, ::GetCurrentProcessId());
  // The launcher copied under the default name plays the assistant, while this test serves the
  // pipe itself.
  const std::wstring copy = temp_ + L"LauncherAssistant.exe";
  ASSERT_TRUE(::CopyFileW(LAUNCHER_EXE_PATH, copy.c_str(), FALSE));
  core::CPipeEndpoint server;
  ASSERT_TRUE(server.Create(core::AssistantPipeName(copy)));

  // Quoted path, "/assistant" and the window handle as a decimal int.
  std::wstring commandLine = core::QuotedCommand(
      copy, L" /assistant " + std::to_wstring(static_cast<int>(reinterpret_cast<intptr_t>(other))));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // CreateProcessW may write into the command line, so it gets the string's own buffer.
  ASSERT_TRUE(::CreateProcessW(copy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                               folder_.Path().c_str(), &startup, &info));
  core::CScopedProcessInformation process(info);
  ASSERT_EQ(::WaitForSingleObject(process.Process(), kWaitMs), WAIT_OBJECT_0);
  const std::string log = test::ReadSharedFile(copy + L".log");
  // The assistant names both processes and refuses to read.
  EXPECT_NE(log.find("Pipe server is process " + std::to_string(::GetCurrentProcessId()) +
                     ", the launcher window belongs to process " + std::to_string(owner) +
                     ": nothing read"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Received"), std::string::npos) << log;
}

}  // namespace
