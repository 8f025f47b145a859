// Running Launcher.exe in a test: a start that shows the launcher's dialog
// waits in its message loop for the player, so the test ends it the way
// the tray's exit item does.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace test {

// How long a test waits for the launcher's dialog or end: a guard against a
// hang only (the i686 build runs in emulated Wine, many times slower).
const DWORD kLauncherHangGuardMs = 300000;

// Asks condition every 50 ms until it holds; false when it still does not
// after timeoutMs.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kLauncherHangGuardMs);

// Posts the exit request (wParam 1) to the launcher's dialog.
bool PostLauncherExit(HWND dialog);

// Runs the launcher with the arguments in folder. When it shows its dialog,
// the exit request is posted to it. Returns the exit code, or -1 when it
// could not start or did not end within timeoutMs.
long RunLauncher(const std::wstring& exe, const std::wstring& arguments,
                 const std::wstring& folder, DWORD timeoutMs = kLauncherHangGuardMs);

// Replaces the embedded archive of the launcher file exe by bytes (in place);
// false when the file's resources cannot be rewritten.
bool ReplaceArchive(const std::wstring& exe, const std::string& bytes);

// Every launcher log of folder whose name matches mask (also those still
// being written), one after another; empty when there is none.
std::string LauncherLogs(const std::wstring& folder, const std::wstring& mask = L"*.log");

}  // namespace test
