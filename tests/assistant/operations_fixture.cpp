/*
 * Gives each test its own product: a tag from the process id and a counter names the registry
 * path, full name and icon name, and the assistant's inputs are filled from them. The helpers read
 * and write that product's slot values under HKEY_LOCAL_MACHINE\<regPath>\Install and its
 * uninstall entries. The destructor deletes the product's key, each slot's uninstall entry and the
 * Programs-menu folder of the full name, so tests running side by side or one after another do not
 * see each other's data.
 */
#include "assistant/operations_fixture.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <atomic>

#include "assistant/install_slots.h"
#include "shell/folder_tree.h"
#include "shell/shortcuts.h"
#include "assistant/uninstall_entry.h"
#include "core/registry.h"
#include "core/text.h"

namespace test {

namespace {

const wchar_t kTestProducts[] = L"SOFTWARE\\Launcher Tests";

// E.g. process 4321 gives "4321-0", then "4321-1"; the atomic counter keeps fixtures of one
// process apart.
std::wstring UniqueTag() {
  static std::atomic<int> counter{0};
  return std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
}

}  // namespace

// run_ is built from folder_, which holds only because folder_ is declared before run_ in the
// class.
AssistantOperations::AssistantOperations()
    : tag_(UniqueTag()),
      regPath_(std::wstring(kTestProducts) + L"\\Ops " + tag_),
      fullName_(L"Talvex Ops \u00c4 " + tag_),
      iconName_(L"Talvex Ops Icon " + tag_),
      run_(folder_.Path()) {
  logic::AssistantInputs& in = run_.inputs;
  // Defaults only: RunFor replaces installFolder before every run.
  in.installFolder = folder_ / L"Game one";
  in.serverUrl = L"https://a.example/";
  in.shortName = L"talvex";
  in.fullName = fullName_;
  in.iconName = iconName_;
  in.regPath = regPath_;
  in.clientProcess = L"client.exe";
  in.helpLink = L"help";
  in.urlInfoAbout = L"about";
}

AssistantOperations::~AssistantOperations() {
  ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, regPath_.c_str());
  ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kTestProducts);  // only when no other test's key is left
  // Every slot's entry is deleted, whether the test made it or not.
  for (int slot = 0; slot < assistant::kSlotCount; ++slot)
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, assistant::UninstallKeyPath(fullName_, slot).c_str());
  const std::wstring programs = shell::ShortcutFolder(CSIDL_COMMON_PROGRAMS, fullName_);
  if (!programs.empty()) shell::RemoveFolderTree(programs);
}

std::wstring AssistantOperations::MakeInstallation(const std::wstring& name, int count) {
  const std::wstring root = folder_ / name;
  MakeFolder(root);
  MakeFolder(root + L"\\data");
  WriteFileBytes(root + L"\\Launcher.exe", "launcher");
  // Odd numbers go into data: count 3 gives "file 0.bin", "data\file 1.bin" and "file 2.bin".
  for (int i = 0; i < count; ++i)
    WriteFileBytes(root + (i % 2 ? L"\\data\\file " : L"\\file ") + std::to_wstring(i) + L".bin",
                   "content");
  return root;
}

void AssistantOperations::RunFor(uint32_t command, const std::wstring& folder) {
  run_.inputs.installFolder = folder;
  ASSERT_TRUE(run_.Run(command)) << run_.AssistantLog();
  // The result must belong to the command that was sent.
  ASSERT_EQ(run_.Command(), command);
}

std::wstring AssistantOperations::Slot(int slot, DWORD* type) const {
  core::CRegKey key;
  std::wstring value;
  if (type) *type = REG_NONE;
  if (!key.Open(HKEY_LOCAL_MACHINE, regPath_ + L"\\Install")) return value;
  const std::wstring name = assistant::SlotValueName(slot);
  // The type comes from a separate query and stays REG_NONE when the value is missing.
  if (type) ::RegQueryValueExW(key.Get(), name.c_str(), nullptr, type, nullptr, nullptr);
  key.ReadString(name.c_str(), &value);
  return value;
}

void AssistantOperations::SetSlot(int slot, const std::wstring& folder) {
  core::CRegKey key;
  ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, regPath_ + L"\\Install"));
  ASSERT_TRUE(key.WriteString(assistant::SlotValueName(slot).c_str(), folder));
}

std::wstring AssistantOperations::EntryValue(int slot, const wchar_t* name) const {
  core::CRegKey key;
  std::wstring value;
  if (!key.Open(HKEY_LOCAL_MACHINE, assistant::UninstallKeyPath(fullName_, slot)) ||
      !key.ReadString(name, &value))
    return L"<missing>";
  return value;
}

bool AssistantOperations::EntryExists(int slot) const {
  core::CRegKey key;
  return key.Open(HKEY_LOCAL_MACHINE, assistant::UninstallKeyPath(fullName_, slot));
}

}  // namespace test
