/*
 * Decides what this launcher start does. The set-long-name command is settled from its argument
 * folder alone. Otherwise the executable's folder is checked for the guest mark and compared,
 * normalized, with the registered folders, and its file name is compared with Launcher.exe.
 * Download needs that name and a guest or registered folder, else the mode is unknown. Uninstall
 * commands win over update, update needs registration or the guest mark, and install takes the
 * rest. Each path logs the chosen mode when a log is given.
 */
#include "core/run_mode.h"

#include <windows.h>

#include "core/file.h"
#include "core/run_command.h"
#include "core/text.h"

namespace core {
namespace {

// Trailing separators are stripped so "C:\x\" yields "C:\x\guest.dat"; a folder made only of
// separators has no mark.
bool HasGuestMark(const std::wstring& folder) {
  std::wstring f = folder;
  while (!f.empty() && (f.back() == L'\\' || f.back() == L'/')) f.pop_back();
  return !f.empty() && core::FileExists(f + L"\\guest.dat");
}

}  // namespace

std::wstring NormalizeFolder(const std::wstring& folder) {
  std::wstring out;
  for (wchar_t c : folder) {
    if (c == L'"') continue;
    if (c == L'/') c = L'\\';
    // Keep a leading double backslash (a network path); collapse the rest.
    if (c == L'\\' && out.size() > 1 && out.back() == L'\\') continue;
    out += c;
  }
  while (out.size() > 1 && out.back() == L'\\') out.pop_back();
  return LowerCase(out);
}

RunModeDecision DecideRunMode(int rc, const std::wstring& rcArgument, const std::wstring& exePath,
                              const std::vector<std::wstring>& registeredFolders,
                              core::CLogImplW* log) {
  RunModeDecision d;
  auto write = [log](const wchar_t* text, bool newLine) {
    if (log) log->WriteLine(text, newLine);
  };
  write(L"Launcher run mode: ", false);

  // Looks at the folder given with the command, not the executable's own, and never uses the
  // network.
  if (rc == rcSetLongName) {
    d.mode = rmSetLongName;
    d.usesNetwork = false;
    d.guest = HasGuestMark(rcArgument);
    write(L"rmSetLongName", true);
    return d;
  }

  const std::wstring folder = core::FolderOf(exePath);
  d.guest = HasGuestMark(folder);
  bool registered = false;
  const std::wstring normalized = NormalizeFolder(folder);
  for (const std::wstring& each : registeredFolders)
    if (NormalizeFolder(each) == normalized) registered = true;
  const std::wstring fileName = FileNameOf(exePath);
  const bool named = SameTextIgnoringCase(fileName, L"Launcher.exe");

  if (rc == rcDownload) {
    if (!named || !(d.guest || registered)) {
      d.mode = rmUnknown;
      write(L"  rmUnknown", true);
      return d;
    }
    d.mode = rmDownload;
    d.usesNetwork = true;
    if (d.guest) write(L"  Portable, ", false);
    write(L"  rmDownload", true);
    return d;
  }

  // Any name other than these two drops the guest mark, so a renamed executable is guest only when
  // rcUninstallGuest sets it just below.
  const bool tempCopy = !named && SameTextIgnoringCase(fileName, L"Launcher.tmp.exe");
  if (!named && !tempCopy) d.guest = false;
  if ((named || tempCopy) && d.guest) write(L"  Portable, ", false);
  if (rc == rcUninstallGuest) d.guest = true;
  // Uninstall commands are tested before registration, so they win even in a registered or guest
  // folder.
  if (rc == rcUninstall || rc == rcUninstallFrom || rc == rcUninstallGuest) {
    d.mode = rmUninstaller;
    d.usesNetwork = false;
    write(L"rmUninstaller", true);
  } else if (registered || d.guest) {
    d.mode = rmUpdate;
    d.usesNetwork = true;
    write(L"rmUpdate", true);
  } else {
    d.mode = rmInstall;
    d.usesNetwork = true;
    write(L"rmInstall", true);
  }
  return d;
}

}  // namespace core
