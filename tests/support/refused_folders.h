// The prefix's folders that a slot or an uninstall command line may name but
// that are never an installation: drive root, system folders, profiles and
// the user's known folders. Tests put a marker file in each and check that
// nothing removes it.
#pragma once

#include <string>
#include <vector>

namespace test {

struct RefusedFolder {
  const char* kind;
  std::wstring folder;
};

// Every kind, with the folder this prefix gives it.
std::vector<RefusedFolder> RefusedFolders();

// A failure text when folder is not safe to hand to a deleting test: it
// must be a folder of the prefix (never Z:, the host) that exists and is no
// link. Empty when it is safe.
std::string UnsafeForDeletionTests(const std::wstring& folder);

// Empty when folder is safe to hand to a deleting test and the
// installation guard refuses it (for an installation of "Launcher.exe");
// otherwise what is wrong.
std::string CheckRefusedFolder(const std::wstring& folder);

}  // namespace test
