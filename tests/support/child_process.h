// A program of the project started as a child process that the test talks
// to while it runs (its windows, its message boxes), then waits for.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/handle.h"

namespace test {

class ChildProcess {
 public:
  // How long End waits for the terminated child.
  static const DWORD kEndLimitMs = 5000;

  ChildProcess() = default;
  // Ends a child that is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::wstring& program, const std::wstring& arguments,
             const std::wstring& folder);
  DWORD Id() const { return id_; }
  // The exit code, or -1 when the child did not end within timeoutMs.
  long Wait(DWORD timeoutMs = 60000);
  // Terminates a child that still runs and waits (up to kEndLimitMs) until
  // it is gone.
  void End();

  // A visible dialog window ("#32770": the launcher's dialog or a system
  // message box) of the child, waited for up to timeoutMs; null when none
  // appeared or the child ended first.
  HWND FindDialog(DWORD timeoutMs = 30000) const;
  // A system message box of the child as FindDialog finds it, with its
  // caption and text filled in.
  HWND FindMessageBox(std::wstring* caption, std::wstring* text, DWORD timeoutMs = 30000) const;

 private:
  core::CScopedHandle process_;
  DWORD id_ = 0;
};

// The dialog windows ("#32770") of a process, or only its visible ones.
std::vector<HWND> ProcessDialogs(DWORD processId, bool visibleOnly);

// Presses the default button of a message box.
void AnswerMessageBox(HWND box);

}  // namespace test
