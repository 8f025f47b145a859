// The portable uninstaller: a worker thread that removes a portable
// installation (its folder tree, then the shortcuts that start it and its
// additional applications) and reports its progress and its result to the
// launcher's dialog. A standard installation is removed by the assistant.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "shell/work_progress.h"
#include "core/progress_throttle.h"
#include "core/thread.h"
#include "update/checker/app_list.h"

namespace logic {

// What the uninstaller removes, set before it starts.
struct UninstallSettings {
  HWND window = nullptr;        // receives the progress and the result
  std::wstring uninstallPath;   // the quoted shortcut path given after "/ug"
  std::wstring installFolder;
  std::wstring launcherName;    // "Launcher.exe"
  std::wstring fullName;        // the product's name, its Programs group
};

// The file that marks a portable installation.
extern const wchar_t kGuestMarkerFile[];  // "guest.dat"

// The name of the installation's shortcuts, taken from the uninstall path:
// its file part without quotes and without the part from its last dot.
std::wstring UninstallShortcutName(const std::wstring& uninstallPath);
// What the shortcut name adds to a plain name: the text from its last blank
// on; for a name ending in a parenthesised part, from the blank before that
// part (" (2)"). Empty when the name has no blank.
std::wstring ShortcutNameSuffix(const std::wstring& name);

class CUninstallerThread : public core::CThread, private shell::IWorkProgress {
 public:
  CUninstallerThread();
  ~CUninstallerThread() override;

  // Posts eWindowsMessage_UninstallProgress (lParam the percent) and, at the
  // end, eWindowsMessage_UninstallThreadResult (lParam 0 when the folder is
  // gone, 1 when it was refused or something of it stays). After
  // RequestStop it ends at the next item and posts nothing more.
  void Run() override;

  // What to remove; set before Start.
  void SetSettings(const UninstallSettings& settings);
  // Makes a running removal end at its next item, without a message.
  void RequestStop();
  // Why the last run failed, for the launcher's log; empty after success.
  std::wstring ErrorText() const;

 private:
  bool Cancelled() const override { return stop_.load(); }
  void StepProgress() override;

  UninstallSettings Settings() const;
  // False, with the error text, when folder is not a portable installation
  // that may be deleted.
  bool CheckFolder(const UninstallSettings& settings);
  // True when the folder is gone.
  bool DeleteFolder(const UninstallSettings& settings);
  void DeleteShortcuts(const UninstallSettings& settings,
                       const std::vector<update::AppListRecord>& apps) const;
  void PostProgress(int percent);
  void PostResult(bool failed);
  void SetErrorText(const std::wstring& text);

  mutable std::mutex lock_;
  UninstallSettings settings_;  // guarded by lock_
  std::wstring errorText_;      // guarded by lock_
  std::atomic<bool> stop_{false};

  // The worker's own progress counting.
  HWND window_ = nullptr;
  int total_ = 0;
  int done_ = 0;
  int lastPercent_ = -1;
  core::CProgressThrottle throttle_;
};

}  // namespace logic
