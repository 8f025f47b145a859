// The suggested installation folder, the file virtualisation's copy of an
// installation and the write tests before an update, against the prefix's
// real registry, shell folders and files.
#include "logic/install_folder.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "core/registry.h"
#include "core/text.h"
#include "support/line_log.h"
#include "support/temp_folder.h"

namespace {

// A registry path of these tests alone, removed before and after each.
const wchar_t kTestRegPath[] = L"Software\\Talvex\\InstallFolderTest";

// The brand's key goes too when nothing else of the brand is left.
void DeleteTestKey() {
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kTestRegPath);
  ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Talvex");
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, 0, path))) return {};
  return path;
}

bool MakeFolders(const std::wstring& path) {
  return ::SHCreateDirectoryExW(nullptr, path.c_str(), nullptr) == ERROR_SUCCESS;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(SuggestInstallFolder, RegisteredFolderThenFolderValueThenProgramFiles) {
  const struct {
    const char* what;
    logic::InstallFolderSources sources;
    const wchar_t* expected;
  } cases[] = {
      {"the first registered folder longer than 3 characters",
       {{L"", L"C:\\", L"D:\\Games\\Talvex", L"E:\\Other"}, L"F:\\Value", L"C:\\Program Files",
        L"Talvex Online"},
       L"D:\\Games\\Talvex"},
      {"no registered folder: the folder value",
       {{L"", L"C:"}, L"F:\\Value", L"C:\\Program Files", L"Talvex Online"},
       L"F:\\Value"},
      {"a folder value of 3 characters does not count",
       {{}, L"F:\\", L"C:\\Program Files", L"Talvex Online"},
       L"C:\\Program Files\\Talvex Online"},
      {"a fresh system: Program Files, a backslash and the full name",
       {{}, L"", L"C:\\Program Files", L"Talvex Online"},
       L"C:\\Program Files\\Talvex Online"},
      {"no Program Files: no folder", {{}, L"", L"", L"Talvex Online"}, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, logic::SuggestInstallFolder(c.sources));
  }
}

class InstallFolderRegistry : public ::testing::Test {
 protected:
  void SetUp() override { DeleteTestKey(); }
  void TearDown() override { DeleteTestKey(); }
};

TEST_F(InstallFolderRegistry, SourcesComeFromTheSlotsTheFolderValueAndTheShell) {
  logic::InstallFolderSources fresh = logic::ReadInstallFolderSources(kTestRegPath, L"Talvex Online");
  EXPECT_TRUE(fresh.registered.empty());
  EXPECT_TRUE(fresh.folderValue.empty());
  ASSERT_FALSE(ShellFolder(CSIDL_PROGRAM_FILES).empty());
  EXPECT_EQ(ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Talvex Online",
            logic::SuggestInstallFolder(fresh));

  core::CRegKey product;
  ASSERT_TRUE(product.Create(HKEY_LOCAL_MACHINE, kTestRegPath));
  ASSERT_TRUE(product.WriteString(L"Directory", L"D:\\Value Folder"));
  EXPECT_EQ(L"D:\\Value Folder",
            logic::SuggestInstallFolder(logic::ReadInstallFolderSources(kTestRegPath, L"T")));

  core::CRegKey slots;
  ASSERT_TRUE(slots.Create(HKEY_LOCAL_MACHINE, std::wstring(kTestRegPath) + L"\\Install"));
  ASSERT_TRUE(slots.WriteString(L"Directory", L""));
  ASSERT_TRUE(slots.WriteDword(L"Directory1", 7));  // not a folder: an empty slot
  ASSERT_TRUE(slots.WriteString(L"Directory2", L"E:\\Spiele\\Talvex \u00d6"));
  const logic::InstallFolderSources registered =
      logic::ReadInstallFolderSources(kTestRegPath, L"T");
  ASSERT_EQ(10u, registered.registered.size());
  EXPECT_EQ(L"", registered.registered[1]);
  EXPECT_EQ(L"E:\\Spiele\\Talvex \u00d6", logic::SuggestInstallFolder(registered));
  // Reading changes nothing: the odd slot stays as it was.
  DWORD value = 0;
  EXPECT_TRUE(slots.ReadDword(L"Directory1", &value));
}

TEST(VirtualStorePath, TheFolderAfterItsDriveUnderTheStore) {
  const struct {
    const wchar_t* appData;
    const wchar_t* folder;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\Users\\p\\AppData\\Local", L"D:\\Games\\X",
       L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\Games\\X"},
      {L"C:\\L", L"C:\\Program Files\\Talvex Online",
       L"C:\\L\\VirtualStore\\Program Files\\Talvex Online"},
      {L"C:\\", L"D:\\Games\\X", L""},        // no usable local folder
      {L"C:\\L", L"\\\\server\\share", L""},  // no drive
      {L"C:\\L", L"D:\\", L""},               // the whole store
      {L"C:\\L", L"D:\\Games\\..\\..\\Windows", L""},
      {L"C:\\L", L"D:\\..", L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, logic::VirtualStorePath(c.appData, c.folder)) << core::WideToUtf8(c.folder);
}

// Only the store's copy goes: the installation itself and the store's
// other folders stay.
TEST(ClearVirtualStore, RemovesOnlyTheStoresCopyOfTheFolder) {
  const std::wstring local = ShellFolder(CSIDL_LOCAL_APPDATA);
  ASSERT_FALSE(local.empty());
  const std::wstring name = L"Talvex Store Test \u00e9 " + std::to_wstring(::GetCurrentProcessId());
  const std::wstring install = L"C:\\" + name;
  const std::wstring copy = local + L"\\VirtualStore\\" + name;
  const std::wstring other = local + L"\\VirtualStore\\" + name + L" other";
  for (const std::wstring& leftover : {install, copy, other}) test::RemoveTree(leftover);
  ASSERT_TRUE(test::MakeFolder(install));
  ASSERT_TRUE(test::WriteFileBytes(install + L"\\client.exe", "client"));
  ASSERT_TRUE(MakeFolders(copy + L"\\sub"));
  ASSERT_TRUE(test::WriteFileBytes(copy + L"\\sub\\client.cfg", "virtual"));
  ASSERT_TRUE(MakeFolders(other));

  test::LineLog log;
  logic::ClearVirtualStore(install, &log);
  EXPECT_FALSE(IsFolder(copy));
  EXPECT_EQ("client", test::ReadFileBytes(install + L"\\client.exe"));
  EXPECT_TRUE(IsFolder(other));
  EXPECT_EQ(L"\nClear virtual store path  " + copy + L"\n .. OK\n\n", log.text_);

  log.text_.clear();
  logic::ClearVirtualStore(install, &log);
  EXPECT_EQ(L"\nClear virtual store path  " + copy + L"\n .. not found\n\n", log.text_);

  log.text_.clear();
  logic::ClearVirtualStore(L"C:", &log);
  EXPECT_EQ(L"", log.text_);

  test::RemoveTree(install);
  test::RemoveTree(other);
  // The store itself only when this test made it.
  ::RemoveDirectoryW((local + L"\\VirtualStore").c_str());
}

TEST(CanWriteFolder, AnExistingFolderThatTakesANewFile) {
  test::TempFolder folder;
  EXPECT_TRUE(logic::CanWriteFolder(folder.Path()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((folder / L"$test.bat").c_str()));

  EXPECT_FALSE(logic::CanWriteFolder(folder / L"missing"));
  ASSERT_TRUE(test::WriteFileBytes(folder / L"file", "x"));
  EXPECT_FALSE(logic::CanWriteFolder(folder / L"file"));
  // A test file that cannot be made (Wine enforces no access lists, so an
  // entry in its place stands for a folder the user may not write).
  ASSERT_TRUE(MakeFolders(folder / L"blocked\\$test.bat"));
  EXPECT_FALSE(logic::CanWriteFolder(folder / L"blocked"));
}

TEST_F(InstallFolderRegistry, CanWriteRegistryCreatesTheKeyOrSaysWhichPathFailed) {
  test::LineLog log;
  const std::wstring key = std::wstring(kTestRegPath) + L"\\Install";
  EXPECT_TRUE(logic::CanWriteRegistry(key, &log));
  core::CRegKey created;
  EXPECT_TRUE(created.Open(HKEY_LOCAL_MACHINE, key));
  EXPECT_EQ(L"", log.text_);

  // A key name longer than the registry allows cannot be created.
  const std::wstring tooLong = std::wstring(kTestRegPath) + L"\\" + std::wstring(300, L'k');
  EXPECT_FALSE(logic::CanWriteRegistry(tooLong, &log));
  EXPECT_EQ(L"Can not write to reg path: " + tooLong + L"\n", log.text_);
}

}  // namespace
