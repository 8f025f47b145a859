#include "support/launcher_run.h"

#include <cstdio>

#include "core/messages.h"
#include "core/text.h"
#include "support/child_process.h"

namespace test {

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
  if (dialog && ::GetDlgItem(dialog, 0xFFFF)) {
    // A system message box: the start failed, and nobody will answer it.
    std::fprintf(stderr, "Launcher.exe shows a message box: %s: %s\n",
                 core::WideToUtf8(caption).c_str(), core::WideToUtf8(text).c_str());
    return -1;  // the child is ended with the object
  }
  if (dialog) PostLauncherExit(dialog);
  return launcher.Wait(timeoutMs);
}

}  // namespace test
