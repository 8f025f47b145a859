// A product of its own for each operation test: a registry path and a full
// name no one else uses, an installation folder in a temporary folder, the
// real assistant to run commands, and the removal of its registry keys and
// shortcuts afterwards.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "assistant/assistant_run.h"
#include "support/temp_folder.h"

namespace test {

class AssistantOperations : public ::testing::Test {
 protected:
  AssistantOperations();
  ~AssistantOperations() override;

  // A folder as the launcher leaves an installation: "Launcher.exe" and
  // count more files, some in a subfolder.
  std::wstring MakeInstallation(const std::wstring& name, int count = 3);
  // Runs command for folder; fails the test when the assistant gives no
  // result.
  void RunFor(uint32_t command, const std::wstring& folder);

  // HKEY_LOCAL_MACHINE\<regPath>\Install's value for slot; *type gets its
  // type. Empty when it is missing or not a string.
  std::wstring Slot(int slot, DWORD* type = nullptr) const;
  void SetSlot(int slot, const std::wstring& folder);
  // A value of the uninstall entry of slot; "<missing>" when absent.
  std::wstring EntryValue(int slot, const wchar_t* name) const;
  bool EntryExists(int slot) const;

  std::wstring tag_;
  std::wstring regPath_;
  std::wstring fullName_;
  std::wstring iconName_;
  TempFolder folder_;
  CAssistantRun run_;
};

}  // namespace test
