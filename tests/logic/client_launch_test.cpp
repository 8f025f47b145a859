// The client's command line and the taskbar identity the launcher shares
// with it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "logic/client_launch.h"
#include "logic/taskbar_identity.h"
#include "test_paths.h"

namespace {

// Expected order: quoted path, arguments, -server, identity, -affiliateid, -referrerid,
// -promocode; empty slots leave nothing, and only the case whose last part is
// "/games-launcher/live/" ends in -localRun.
TEST(ClientCommandLine, PartsInTheirOrder) {
  const struct {
    const char* what;
    logic::ClientCommandParts parts;
    const wchar_t* expected;
  } cases[] = {
      {"no arguments, no slots, no identity",
       {L"C:\\Games\\Talvex", L"GameClient.exe", L"", L"http://127.0.0.1:8080/", L"", L"", L"",
        L"", L"/talvex/live/"},
       L"\"C:\\Games\\Talvex\\GameClient.exe\" -server http://127.0.0.1:8080/"},
      {"identity after the server",
       {L"C:\\Games\\Talvex", L"GameClient.exe", L"", L"https://a.example/",
        L" -appID \"AppID_Talvex Online_-5\"", L"", L"", L"", L"/talvex/live/"},
       L"\"C:\\Games\\Talvex\\GameClient.exe\" -server https://a.example/ -appID \"AppID_Talvex "
       L"Online_-5\""},
      {"arguments, every slot and the local run",
       {L"D:\\T", L"GameClient.exe", L"-windowed", L"https://b.example/", L" -appID \"AppID_T_7\"",
        L"aff", L"ref", L"promo", L"/games-launcher/live/"},
       L"\"D:\\T\\GameClient.exe\" -windowed -server https://b.example/ -appID \"AppID_T_7\" "
       L"-affiliateid aff -referrerid ref -promocode promo -localRun"},
      {"only the referrer",
       {L"D:\\T", L"GameClient.exe", L"", L"https://b.example/", L"", L"", L"ref", L"", L"/x/"},
       L"\"D:\\T\\GameClient.exe\" -server https://b.example/ -referrerid ref"},
      {"blanks in the folder and the process: one quoted path, arguments as given",
       {L"C:\\Program Files\\Talvex Online", L"bin\\Game Client.exe", L"-x \"a b\"",
        L"https://b.example/", L"", L"", L"", L"", L"/x/"},
       L"\"C:\\Program Files\\Talvex Online\\bin\\Game Client.exe\" -x \"a b\" -server "
       L"https://b.example/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, logic::BuildClientCommandLine(c.parts));
  }
}

// CRC-32 bit by bit, as the manifests define it, over a continuous text.
uint32_t BitwiseCrc(const std::string& bytes) {
  // Standard reflected CRC-32: start at all ones, polynomial 0xEDB88320.
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, choosing whether to
    // apply the polynomial without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // Final inversion.
  return ~crc;
}

// Converts to the thread's ANSI code page; the first call measures including the terminator, and
// the resize drops that terminator.
std::string Ansi(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), -1, nullptr, 0,
                                         nullptr, nullptr);
  std::string bytes(size > 0 ? size : 1, '\0');
  ::WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), -1, &bytes[0], size, nullptr, nullptr);
  bytes.resize(bytes.size() - 1);
  return bytes;
}

// The number is printed as signed 32-bit, so a CRC with its top bit set shows as negative, like
// "-5" in the command line cases above.
std::wstring Expected(const char* fullName, uint32_t number) {
  wchar_t text[256];
  std::swprintf(text, 256, L"AppID_%hs_%d", fullName, static_cast<int32_t>(number));
  return text;
}

// The icon group resource 101 of Launcher.exe, read as plain resource bytes.
std::string LauncherIconGroup(HMODULE launcher) {
  // Icon group 101, as named in the comment above.
  HRSRC found = ::FindResourceW(launcher, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
  if (!found) return std::string();
  const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(launcher, found)));
  return std::string(bytes, ::SizeofResource(launcher, found));
}

TEST(TaskbarIdentity, IconBytesThenFolderAsOneCrc) {
  // Loaded as data only, so its resources can be read without running its code.
  HMODULE launcher = ::LoadLibraryExW(LAUNCHER_EXE_PATH, nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, launcher);
  const std::string icon = LauncherIconGroup(launcher);
  ASSERT_FALSE(icon.empty());
  const uint32_t iconCrc = logic::IconGroupCrc(launcher);
  ::FreeLibrary(launcher);

  // An ordinary folder, one with non-ASCII letters and an empty one.
  for (const wchar_t* folder :
       {L"C:\\Program Files\\Talvex Online", L"D:\\Spiele\\\u00dcbung \u00e9t\u00e9", L""}) {
    SCOPED_TRACE(testing::PrintToString(Ansi(folder)));
    // One CRC over the icon bytes followed by the folder's ANSI bytes.
    EXPECT_EQ(Expected("Talvex Online", BitwiseCrc(icon + Ansi(folder))),
              logic::TaskbarIdentity("Talvex Online", folder, iconCrc));
  }
}

TEST(TaskbarIdentity, NoIconStartsFromZero) {
  // The test program has no icon group 101.
  EXPECT_EQ(0u, logic::IconGroupCrc(::GetModuleHandleW(nullptr)));
  const std::wstring folder = L"C:\\Games\\Talvex";
  // Continuing from 0 is a CRC of the folder alone.
  EXPECT_EQ(Expected("Talvex", BitwiseCrc(Ansi(folder))),
            logic::TaskbarIdentity("Talvex", folder, 0));
}

}  // namespace
