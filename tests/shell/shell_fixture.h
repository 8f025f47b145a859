// Shortcuts in the Wine prefix's real special folders for the shell
// routine tests: names no one else uses, a target file in a temporary
// folder, reading a shortcut back through the shell, and removal of all
// of it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shortcuts.h"
#include "support/temp_folder.h"

namespace test {

// What the shell reads from a .lnk file.
struct ShortcutContent {
  bool loaded = false;
  std::wstring target;
  std::wstring arguments;
  std::wstring workingFolder;
  std::wstring iconFile;
  int iconIndex = -1;
};
ShortcutContent ReadShortcut(const std::wstring& path);

// The special folder's path; fails the test when it has none.
std::wstring SpecialFolder(int csidl);

class ShellFolders : public ::testing::Test {
 protected:
  ShellFolders();
  ~ShellFolders() override;

  // A name (for a shortcut or a subfolder) unique to this test case, with
  // a space and non-ASCII letters as players' product names have.
  std::wstring Unique(const std::wstring& what) const;
  // Remembers a path in the special folders to remove after the test.
  void Forget(const std::wstring& path) { created_.push_back(path); }
  // A shortcut of this test to target_, remembered for removal.
  shell::ShortcutSpec Shortcut(int csidl, const std::wstring& subfolder,
                               const std::wstring& name);

  // A folder of its own in the temporary folder, whose name has a space and
  // letters outside ASCII but inside the ANSI code page: Wine keeps a
  // shortcut's target in that code page only (Windows in UTF-16).
  std::wstring folder_;
  std::wstring target_;  // an existing file in folder_

 private:
  std::wstring tag_;
  std::vector<std::wstring> created_;
};

}  // namespace test
