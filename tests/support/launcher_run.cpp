/*
 * Runs Launcher.exe under a ChildProcess and steers it. RunLauncher waits for the first visible
 * dialog, treats a system message box as a failed start, and otherwise posts the exit request so
 * the dialog's message loop ends and the exit code can be collected. WaitUntil polls any condition
 * every kPollMs. LauncherLogs joins the matching log files, and ReplaceArchive rewrites the
 * embedded ZIP resource.
 */
#include "support/launcher_run.h"

#include <cstdio>

#include "core/handle.h"
#include "core/messages.h"
#include "core/text.h"
#include "resources/resource_ids.h"
#include "support/child_process.h"
#include "support/resource_variant.h"
#include "support/temp_folder.h"

namespace test {
namespace {

const DWORD kPollMs = 50;

}  // namespace

std::string LauncherLogs(const std::wstring& folder, const std::wstring& mask) {
  std::string text;
  WIN32_FIND_DATAW found;
  core::CScopedFindHandle search(::FindFirstFileW((folder + L"\\" + mask).c_str(), &found));
  if (!search.IsValid()) return text;
  // A newline follows each file so two logs never run together; the files come in the order
  // FindNextFileW returns them.
  do text += ReadSharedFile(folder + L"\\" + found.cFileName) + "\n";
  while (::FindNextFileW(search.Get(), &found));
  return text;
}

bool ReplaceArchive(const std::wstring& exe, const std::string& bytes) {
  return ReplaceResource(exe, L"ZIP", MAKEINTRESOURCEW(IDR_ARCHIVE), bytes);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  while (!condition()) {
    // The condition is asked before the time is checked, so a condition that already holds returns
    // true even with timeoutMs 0.
    if (::GetTickCount() - start > timeoutMs) return false;
    ::Sleep(kPollMs);
  }
  return true;
}

bool PostLauncherExit(HWND dialog) {
  return ::PostMessageW(dialog, core::eWindowsMessage_ExitRequest, core::eExit_SilentDownload,
                        0) != FALSE;
}

long RunLauncher(const std::wstring& exe, const std::wstring& arguments,
                 const std::wstring& folder, DWORD timeoutMs) {
  ChildProcess launcher;
  if (!launcher.Start(exe, arguments, folder)) return -1;
  // Null when the launcher ended without a dialog.
  std::wstring caption, text;
  HWND dialog = launcher.FindMessageBox(&caption, &text, timeoutMs);
  // The static control 0xFFFF is taken as the mark of a system message box.
  if (dialog && ::GetDlgItem(dialog, 0xFFFF)) {
    // A system message box: the start failed, and nobody will answer it.
    std::fprintf(stderr, "Launcher.exe shows a message box: %s: %s\n",
                 core::WideToUtf8(caption).c_str(), core::WideToUtf8(text).c_str());
    return -1;  // the child is ended with the object
  }
  if (dialog) PostLauncherExit(dialog);
  // When no dialog appeared, the wait still runs, so a launcher that ended on its own still gives
  // its exit code.
  return launcher.Wait(timeoutMs);
}

}  // namespace test
