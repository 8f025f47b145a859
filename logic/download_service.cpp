// The download service for the game client (started with "/download" and
// the client's window): tasks of pack names arrive through the client's pipe,
// are downloaded one at a time and answered with window messages.
#include <windows.h>

#include <vector>

#include "logic/client_session.h"
#include "logic/messages.h"
#include "skin/form/waiting_kinds.h"

namespace logic {
namespace {

// The task text is read into a zeroed buffer of this size, so the longest
// task leaves room for a terminating (UTF-16) zero.
const size_t kTaskBufferBytes = 2048;
const LPARAM kLongestTaskBytes = 2046;

// ClientTaskResult's lParam.
const LPARAM kTaskFailed = 1;
const LPARAM kTaskDone = 3;
// The waiting page of the download service, and the end of the service.
const LPARAM kServiceEnds = 2;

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

void CClientSession::PostToClient(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Posting to no window would land in this thread's own queue.
  if (context_.clientWindow) ::PostMessageW(context_.clientWindow, message, wParam, lParam);
}

void CClientSession::ShowTaskWaitingPage() {
  n_.view->ShowWaitingPage(skin::kWaitClientData);
  waitingForTask_ = true;
}

bool CClientSession::OpenClientPipe() {
  const std::wstring name = ClientPipeName(context_.clientWindow);
  Log(L"Init pipe: " + name, false);
  clientPipe_.Reset(
      ::CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  const WPARAM dialog = reinterpret_cast<WPARAM>(n_.view->Window());
  if (!clientPipe_.IsValid()) {
    Log(L" .. fail");
    PostToClient(core::eWindowsMessage_ClientDownloadState, dialog, 1);
    n_.launcher->Quit();
    return false;
  }
  Log(L" .. ok");
  ShowTaskWaitingPage();
  addPkg_.SetPath(context_.installFolder + L"\\addpkg.dat");
  addPkg_.Load();
  PostToClient(core::eWindowsMessage_ClientDownloadState, dialog, 0);
  return true;
}

void CClientSession::OnSilentTask(WPARAM requestId, LPARAM length) {
  if (n_.launcher->Quitting()) return;
  if (length == 0) {
    if (!tasks_.empty() && waitingForTask_) n_.update->StartCheck();
    else n_.launcher->Quit();
    return;
  }
  if (length < 0 || length > kLongestTaskBytes) {
    Log(L"New task refused: " + std::to_wstring(static_cast<long long>(length)) +
            L" bytes is too long");
    PostToClient(core::eWindowsMessage_ClientTaskResult, requestId, kTaskFailed);
    // Its text stays unread in the pipe: with nothing else queued the
    // service ends.
    if (tasks_.empty()) ::PostMessageW(n_.view->Window(), core::eWindowsMessage_SilentTask, 0, 0);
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
    Log(L"New task received: " + text);
    if (waitingForTask_) n_.update->StartCheck();
    return;
  }
  Log(L"New task received: " + text + L", (already loaded, skip)");
  PostToClient(core::eWindowsMessage_ClientTaskResult, requestId, kTaskDone);
  if (tasks_.empty()) ::PostMessageW(n_.view->Window(), core::eWindowsMessage_SilentTask, 0, 0);
}

bool CClientSession::OpenServiceOnce() {
  if (servicePipeTried_) return true;
  servicePipeTried_ = true;
  return OpenClientPipe();
}

const std::set<std::wstring>* CClientSession::FrontTaskNames() const {
  return tasks_.empty() ? nullptr : &tasks_.front().names;
}

void CClientSession::TellClientFinished() {
  Log(L"Send finish to client");
  PostToClient(core::eWindowsMessage_ClientTaskResult, 0, kServiceEnds);
}

void CClientSession::FinishDownloadTask() {
  if (tasks_.empty()) return;
  const DownloadTask& task = tasks_.front();
  for (const std::wstring& name : task.names) addPkg_.Add(name, false);
  PostToClient(core::eWindowsMessage_ClientTaskResult, task.id, kTaskDone);
  tasks_.pop_front();
  ShowTaskWaitingPage();
  ::PostMessageW(n_.view->Window(), core::eWindowsMessage_SilentTask, 0, 0);
}

}  // namespace logic
