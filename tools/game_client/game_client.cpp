// GameClient.exe: a stand-in for the game client that the launcher starts
// and talks to. It keeps the client's side of every interface the launcher
// relies on and records what happens, so that tests (and the demo) can look.
//
// What it always does:
// - opens a top-level window of the client's window class, titled
//   "GameClient <brand>";
// - answers WM_COPYDATA with identifier 1000 with 1 when the text sent is
//   its brand name, else 0;
// - sets the named event "{E44BFF50-25BA-49A3-9C71-EBC1AAC8D22E}" once its
//   window exists;
// - writes its full command line (GetCommandLineW, UTF-8) to
//   "GameClient.cmdline.txt" beside itself;
// - appends one line per event to its record file (UTF-8):
//     "started <window handle in decimal>"
//     "copydata <text> <answer>"
//     "state <wParam is a window: 1/0> <lParam>"   eWindowsMessage_ClientDownloadState
//     "result <request id> <lParam>"               eWindowsMessage_ClientTaskResult
//     "task <request id> <bytes>"                  a task was handed to the launcher
//     "launcher exit <code>"                       the launcher it started ended
//   Ends on WM_CLOSE.
//
// Switches (anywhere on the command line; every other argument, such as the
// launcher's " -server ..." part, is only recorded):
//   --brand NAME      act as the client of brand NAME (default "Talvex")
//   --class NAME      window class (default "Talvex Game Client Window Class")
//   --record FILE     the record file (default "GameClient.messages.txt"
//                     beside the executable)
//   --no-event        never set the named event (the launcher's start watch
//                     times out)
//   --download        create the task pipe "\\.\pipe\launcher_<hwnd>" and
//                     start "<launcher> /download <hwnd>" (in its folder)
//   --launcher PATH   the launcher for --download (default "Launcher.exe"
//                     beside the executable)
//   --task ID:TEXT    a task for the launcher (may be given several times):
//                     once the launcher reports state 0, for each task in
//                     order eWindowsMessage_SilentTask (ID, bytes) is posted
//                     to the launcher's dialog and TEXT (UTF-16, pack names
//                     separated by "|") is written to the pipe
//   --task-bytes N    announce N bytes for every task instead of the text's
//                     length (the text is padded with 'x' up to N bytes)
//   --exit-on-finish  end once the launcher reports its end (result 0 2)
//                     and has ended (waits up to 60 s for its process)
// Blanks in a switch's value need the usual double quotes.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/handle.h"
#include "core/messages.h"
#include "core/text.h"

namespace {

const wchar_t kStartEventName[] = L"{E44BFF50-25BA-49A3-9C71-EBC1AAC8D22E}";
const ULONG_PTR kIdentifyId = 1000;
const DWORD kLauncherEndWaitMs = 60000;

struct Task {
  WPARAM id = 0;
  std::wstring text;
};

struct Options {
  std::wstring brand = L"Talvex";
  std::wstring windowClass = L"Talvex Game Client Window Class";
  std::wstring record;
  std::wstring launcher;
  bool setEvent = true;
  bool download = false;
  bool exitOnFinish = false;
  long taskBytes = -1;
  std::vector<Task> tasks;
};

Options g_options;
HWND g_window = nullptr;
core::CScopedFileHandle g_pipe;
core::CScopedHandle g_launcher;

std::wstring ExeFolder() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring text(path, length);
  const size_t slash = text.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : text.substr(0, slash);
}

void AppendFile(const std::wstring& path, const std::string& bytes, bool replace) {
  core::CScopedFileHandle file(::CreateFileW(path.c_str(), replace ? GENERIC_WRITE : FILE_APPEND_DATA,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             replace ? CREATE_ALWAYS : OPEN_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return;
  DWORD written = 0;
  ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Record(const std::wstring& line) {
  AppendFile(g_options.record, core::WideToUtf8(line) + "\r\n", false);
}

std::wstring Decimal(INT_PTR value) { return std::to_wstring(static_cast<long long>(value)); }

// The number the launcher gets on its command line and names its pipe by.
int WindowNumber(HWND window) { return static_cast<int>(reinterpret_cast<INT_PTR>(window)); }

bool ParseTask(const std::wstring& value, Task* task) {
  const size_t colon = value.find(L':');
  if (colon == std::wstring::npos || colon == 0) return false;
  task->id = static_cast<WPARAM>(std::wcstoul(value.substr(0, colon).c_str(), nullptr, 10));
  task->text = value.substr(colon + 1);
  return true;
}

void ParseOptions() {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  for (int i = 1; args && i < count; ++i) {
    const std::wstring arg = args[i];
    const bool hasValue = i + 1 < count;
    if (arg == L"--brand" && hasValue) g_options.brand = args[++i];
    else if (arg == L"--class" && hasValue) g_options.windowClass = args[++i];
    else if (arg == L"--record" && hasValue) g_options.record = args[++i];
    else if (arg == L"--launcher" && hasValue) g_options.launcher = args[++i];
    else if (arg == L"--task-bytes" && hasValue) g_options.taskBytes = std::wcstol(args[++i], nullptr, 10);
    else if (arg == L"--task" && hasValue) {
      Task task;
      if (ParseTask(args[++i], &task)) g_options.tasks.push_back(task);
    } else if (arg == L"--no-event") g_options.setEvent = false;
    else if (arg == L"--download") g_options.download = true;
    else if (arg == L"--exit-on-finish") g_options.exitOnFinish = true;
  }
  if (args) ::LocalFree(args);
  const std::wstring folder = ExeFolder();
  if (g_options.record.empty()) g_options.record = folder + L"\\GameClient.messages.txt";
  if (g_options.launcher.empty()) g_options.launcher = folder + L"\\Launcher.exe";
}

void SetStartEvent() {
  core::CScopedHandle event(::CreateEventW(nullptr, TRUE, FALSE, kStartEventName));
  if (event.IsValid()) ::SetEvent(event.Get());
}

// The pipe the launcher opens once it has read its manifest, then the
// launcher itself.
void StartDownloadService() {
  const std::wstring pipe = L"\\\\.\\pipe\\launcher_" + std::to_wstring(WindowNumber(g_window));
  g_pipe.Reset(::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                  8192, 8192, 0, nullptr));
  if (!g_pipe.IsValid()) Record(L"pipe failed " + std::to_wstring(::GetLastError()));
  std::wstring command = L"\"" + g_options.launcher + L"\" /download " +
                         std::to_wstring(WindowNumber(g_window));
  const std::wstring folder = g_options.launcher.substr(0, g_options.launcher.find_last_of(L"\\/"));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
    Record(L"launcher failed " + std::to_wstring(::GetLastError()));
    return;
  }
  ::CloseHandle(process.hThread);
  g_launcher.Reset(process.hProcess);
}

// The launcher is ready: every task goes to its dialog, the text into the pipe.
void SendTasks(HWND dialog) {
  if (!g_pipe.IsValid()) return;
  // The launcher has opened the pipe already; this only confirms it.
  ::ConnectNamedPipe(g_pipe.Get(), nullptr);
  for (const Task& task : g_options.tasks) {
    std::string bytes(reinterpret_cast<const char*>(task.text.data()),
                      task.text.size() * sizeof(wchar_t));
    if (g_options.taskBytes >= 0) bytes.resize(static_cast<size_t>(g_options.taskBytes), 'x');
    Record(L"task " + Decimal(static_cast<INT_PTR>(task.id)) + L" " + Decimal(bytes.size()));
    // Posted first: the launcher reads the text when the message arrives,
    // and the write may wait for that read.
    ::PostMessageW(dialog, core::eWindowsMessage_SilentTask, task.id,
                   static_cast<LPARAM>(bytes.size()));
    DWORD written = 0;
    if (!bytes.empty())
      ::WriteFile(g_pipe.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
}

void Finish() {
  if (g_launcher.IsValid()) {
    DWORD code = 0;
    if (::WaitForSingleObject(g_launcher.Get(), kLauncherEndWaitMs) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(g_launcher.Get(), &code))
      Record(L"launcher exit " + std::to_wstring(code));
    else
      Record(L"launcher still running");
  }
  ::DestroyWindow(g_window);
}

LRESULT OnCopyData(const COPYDATASTRUCT* data) {
  if (!data || data->dwData != kIdentifyId) return 0;
  std::string text(static_cast<const char*>(data->lpData), data->cbData);
  if (!text.empty() && text.back() == '\0') text.pop_back();
  const bool mine = core::AnsiToWide(text) == g_options.brand;
  Record(L"copydata " + core::AnsiToWide(text) + (mine ? L" 1" : L" 0"));
  return mine ? 1 : 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case core::eWindowsMessage_ClientDownloadState:
      Record(L"state " + std::wstring(::IsWindow(reinterpret_cast<HWND>(wParam)) ? L"1 " : L"0 ") +
             Decimal(lParam));
      if (lParam == 0) SendTasks(reinterpret_cast<HWND>(wParam));
      return 0;
    case core::eWindowsMessage_ClientTaskResult:
      Record(L"result " + Decimal(static_cast<INT_PTR>(wParam)) + L" " + Decimal(lParam));
      if (wParam == 0 && lParam == 2 && g_options.exitOnFinish) Finish();
      return 0;
    case WM_CLOSE:
      ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
  ParseOptions();
  const std::wstring folder = ExeFolder();
  AppendFile(folder + L"\\GameClient.cmdline.txt", core::WideToUtf8(::GetCommandLineW()), true);

  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = g_options.windowClass.c_str();
  if (!::RegisterClassW(&windowClass)) return 1;
  const std::wstring title = L"GameClient " + g_options.brand;
  g_window = ::CreateWindowExW(0, windowClass.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, 480, 320, nullptr, nullptr, instance,
                               nullptr);
  if (!g_window) return 1;
  ::ShowWindow(g_window, SW_SHOWNORMAL);
  Record(L"started " + Decimal(WindowNumber(g_window)));
  if (g_options.setEvent) SetStartEvent();
  if (g_options.download) StartDownloadService();

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
