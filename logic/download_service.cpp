// The download service for the game client (started with "/download" and
// the client's window): tasks of pack names arrive through the client's pipe,
// are downloaded one at a time and answered with window messages.
#include <windows.h>

#include <vector>

#include "logic/logic.h"
#include "logic/messages.h"

namespace logic {
namespace {

// The task text is read into a zeroed buffer of this size, so the longest
// task leaves room for a terminating (UTF-16) zero.
const size_t kTaskBufferBytes = 2048;
const LPARAM kLongestTaskBytes = 2046;

// ClientTaskResult's lParam.
const LPARAM kTaskFailed = 1;
const LPARAM kTaskDone = 3;

std::wstring ClientPipeName(HWND client) {
  return L"\\\\.\\pipe\\launcher_" +
         std::to_wstring(static_cast<int>(reinterpret_cast<INT_PTR>(client)));
}

bool ReadExactly(HANDLE pipe, char* buffer, DWORD length) {
  DWORD done = 0;
  while (done < length) {
    DWORD read = 0;
    if (!::ReadFile(pipe, buffer + done, length - done, &read, nullptr) || read == 0) return false;
    done += read;
  }
  return true;
}

// The pieces of text between "|", without empty ones.
std::vector<std::wstring> SplitNames(const std::wstring& text) {
  std::vector<std::wstring> names;
  size_t from = 0;
  while (from <= text.size()) {
    size_t bar = text.find(L'|', from);
    if (bar == std::wstring::npos) bar = text.size();
    if (bar > from) names.push_back(text.substr(from, bar - from));
    from = bar + 1;
  }
  return names;
}

}  // namespace

void CLogic::PostToClient(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Posting to no window would land in this thread's own queue.
  if (clientWindow_) ::PostMessageW(clientWindow_, message, wParam, lParam);
}

void CLogic::ShowTaskWaitingPage() {
  ShowWaitingPage(6);
  waitingForTask_ = true;
}

bool CLogic::OpenClientPipe() {
  const std::wstring name = ClientPipeName(clientWindow_);
  LogLine(L"Init pipe: " + name, false);
  clientPipe_.Reset(
      ::CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  const WPARAM dialog = reinterpret_cast<WPARAM>(dialog_.Window());
  if (!clientPipe_.IsValid()) {
    LogLine(L" .. fail");
    PostToClient(core::eWindowsMessage_ClientDownloadState, dialog, 1);
    Quit();
    return false;
  }
  LogLine(L" .. ok");
  ShowTaskWaitingPage();
  addPkg_.SetPath(installFolder_ + L"\\addpkg.dat");
  addPkg_.Load();
  PostToClient(core::eWindowsMessage_ClientDownloadState, dialog, 0);
  return true;
}

void CLogic::OnSilentTask(WPARAM requestId, LPARAM length) {
  if (quitting_ || stopSilentTasks_) return;
  if (length == 0) {
    if (!tasks_.empty() && waitingForTask_) StartCheck();
    else Quit();
    return;
  }
  if (length < 0 || length > kLongestTaskBytes) {
    LogLine(L"New task refused: " + std::to_wstring(static_cast<long long>(length)) +
            L" bytes is too long");
    PostToClient(core::eWindowsMessage_ClientTaskResult, requestId, kTaskFailed);
    // Its text stays unread in the pipe: with nothing else queued the
    // service ends.
    if (tasks_.empty()) ::PostMessageW(dialog_.Window(), core::eWindowsMessage_SilentTask, 0, 0);
    return;
  }
  std::vector<char> buffer(kTaskBufferBytes, 0);
  if (!clientPipe_.IsValid() ||
      !ReadExactly(clientPipe_.Get(), buffer.data(), static_cast<DWORD>(length))) {
    PostToClient(core::eWindowsMessage_ClientTaskResult, requestId, kTaskFailed);
    return;
  }
  const std::wstring text(reinterpret_cast<const wchar_t*>(buffer.data()));
  DownloadTask task;
  task.id = static_cast<uint32_t>(requestId);
  task.text = text;
  for (const std::wstring& name : SplitNames(text))
    if (!addPkg_.Add(name, true)) task.names.insert(name);

  if (!task.names.empty()) {
    tasks_.push_back(task);
    LogLine(L"New task received: " + text);
    if (waitingForTask_) StartCheck();
    return;
  }
  LogLine(L"New task received: " + text + L", (already loaded, skip)");
  PostToClient(core::eWindowsMessage_ClientTaskResult, requestId, kTaskDone);
  if (tasks_.empty()) ::PostMessageW(dialog_.Window(), core::eWindowsMessage_SilentTask, 0, 0);
}

void CLogic::FinishDownloadTask() {
  if (tasks_.empty()) return;
  const DownloadTask& task = tasks_.front();
  for (const std::wstring& name : task.names) addPkg_.Add(name, false);
  PostToClient(core::eWindowsMessage_ClientTaskResult, task.id, kTaskDone);
  tasks_.pop_front();
  ShowTaskWaitingPage();
  ::PostMessageW(dialog_.Window(), core::eWindowsMessage_SilentTask, 0, 0);
}

}  // namespace logic
