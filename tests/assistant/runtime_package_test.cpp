// The Windows update package run by the real assistant: stand-in packages
// signed by a test authority that the prefix trusts for the test's
// duration, and opened by a stand-in installer (cmd.exe, registered for
// ".msu" meanwhile) that copies the package it got and exits with 3010.
#include <windows.h>
#include <wincrypt.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include "assistant/assistant_run.h"
#include "assistant/runtime_package.h"
#include "core/file.h"
#include "core/registry.h"
#include "core/text.h"
#include "support/native_process.h"
#include "support/temp_folder.h"
#include "support/trusted_root.h"
#include "test_paths.h"

namespace {

const wchar_t kClasses[] = L"SOFTWARE\\Classes\\";
const wchar_t kProgId[] = L"LauncherTest.UpdatePackage";
const DWORD kScriptMs = 120000;

// cmd.exe as the program that opens ".msu" files while the object lives.
class StandInInstaller {
 public:
  StandInInstaller() {
    core::CRegKey existing;
    if (existing.Open(HKEY_LOCAL_MACHINE, std::wstring(kClasses) + L".msu")) return;
    core::CRegKey extension, command;
    registered_ =
        extension.Create(HKEY_LOCAL_MACHINE, std::wstring(kClasses) + L".msu") &&
        extension.WriteString(nullptr, kProgId) &&
        command.Create(HKEY_LOCAL_MACHINE,
                       std::wstring(kClasses) + kProgId + L"\\shell\\open\\command") &&
        command.WriteString(nullptr, L"\"C:\\windows\\system32\\cmd.exe\" /c copy /y \"%1\" "
                                     L"\"%1.ran\" >nul & exit 3010");
  }
  ~StandInInstaller() {
    if (!registered_) return;
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(kClasses) + L".msu").c_str());
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(kClasses) + kProgId).c_str());
  }
  bool Registered() const { return registered_; }

 private:
  bool registered_ = false;
};

class RuntimePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    packages_ = folder_ / L"packages";
    ASSERT_TRUE(test::MakeFolder(packages_));
    int code = -1;
    ASSERT_TRUE(test::RunNativeProgram(
        NATIVE_PYTHON_PATH,
        {"-B", MAKE_SIGNED_PACKAGE_SCRIPT, test::UnixPath(packages_), "--openssl", OPENSSL_PROGRAM,
         "--osslsigncode", OSSLSIGNCODE_PROGRAM},
        folder_ / L"packages.log", kScriptMs, &code));
    ASSERT_EQ(code, 0) << test::ReadFileBytes(folder_ / L"packages.log");
  }

  // Puts the named stand-in where the assistant looks for the package, with
  // the digest of digestOf beside it (none for an empty name).
  void Place(const std::wstring& name, const std::wstring& digestOf) {
    ASSERT_TRUE(::CopyFileW((packages_ + L"\\" + name + L".msu").c_str(), Package().c_str(), FALSE));
    ::DeleteFileW((Package() + L".sha256").c_str());
    ::DeleteFileW((Package() + L".ran").c_str());
    if (digestOf.empty()) return;
    ASSERT_TRUE(::CopyFileW((packages_ + L"\\" + digestOf + L".msu.sha256").c_str(),
                            (Package() + L".sha256").c_str(), FALSE));
  }
  std::wstring Package() const { return folder_ / L"KB2999226.msu"; }

  test::TempFolder folder_;
  std::wstring packages_;
};

TEST_F(RuntimePackage, OnlyTheSignedPackageTheDistributorNamedRunsAndExit3010GivesSeventeen) {
  test::TrustedRoot authority(test::ReadFileBytes(packages_ + L"\\ca.der"),
                              CERT_SYSTEM_STORE_LOCAL_MACHINE);
  ASSERT_TRUE(authority.Added());
  StandInInstaller installer;
  ASSERT_TRUE(installer.Registered()) << "the prefix has its own .msu handler";
  const struct {
    const wchar_t* package;
    const wchar_t* digestOf;
    uint32_t error;
  } cases[] = {
      {L"genuine", L"genuine", core::eAssistantError_UpdateExitCode},
      {L"genuine", L"", core::UntrustedUpdatePackage},
      {L"altered", L"genuine", core::UntrustedUpdatePackage},
      // Wine accepts a cabinet signed by an unknown authority: the digest
      // the distributor named refuses it.
      {L"foreign", L"genuine", core::UntrustedUpdatePackage},
      {L"unsigned", L"unsigned", core::UntrustedUpdatePackage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(core::WideToUtf8(c.package) + " with the digest of " + core::WideToUtf8(c.digestOf));
    Place(c.package, c.digestOf);
    test::CAssistantRun run(folder_.Path());
    ASSERT_TRUE(run.Run(core::eLauncherCmd_InstallKB)) << run.AssistantLog();
    EXPECT_EQ(run.Error(), c.error) << run.AssistantLog();
    EXPECT_FALSE(core::PathExists(Package())) << "the package is deleted";
    const bool ran = c.error == core::eAssistantError_UpdateExitCode;
    EXPECT_EQ(core::FileExists(Package() + L".ran"), ran);
    if (ran) {
      EXPECT_EQ(test::ReadFileBytes(Package() + L".ran"),
                test::ReadFileBytes(packages_ + L"\\genuine.msu"));
      EXPECT_NE(run.AssistantLog().find("Process exit code: 3010"), std::string::npos);
    } else {
      EXPECT_NE(run.AssistantLog().find("Update package refused: "), std::string::npos);
    }
  }
}

TEST(RuntimePackageDigest, Sha256OfAKnownText) {
  test::TempFolder folder;
  ASSERT_TRUE(test::WriteFileBytes(folder / L"abc", "abc"));
  core::CFileT<wchar_t> file =
      core::OpenFile(folder / L"abc", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_EQ(core::WideToUtf8(assistant::Sha256Hex(file.Get())),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
