/*
 * Turns the launcher's start-up inputs into values: a window handle and a quoted folder cut out of
 * argument text, a page size index from the run mode, a system update's download address looked up
 * in a fixed table, and an identifying header line. Each function stands alone and keeps no state.
 */
#include "logic/init_values.h"

#include <cstdint>
#include <cwchar>

#include "core/run_mode.h"

namespace logic {
namespace {

// The packages on Microsoft's Download Center (one page per system and
// processor; the servers have pages of their own and x64 packages only).
struct KbPackage {
  DWORD major, minor;
  // server is matched against the product type not being VER_NT_WORKSTATION; the table has no
  // 32-bit server entry.
  bool server, x64;
  const char* url;
};

// Each version, server and x64 combination appears once, so the first match KbPackageUrl finds is
// the only one.
const KbPackage kKbPackages[] = {
    {6, 1, false, false,
     "https://download.microsoft.com/download/4/F/E/4FE73868-5EDD-4B47-8B33-CE1BB7B2B16A/"
     "Windows6.1-KB2999226-x86.msu"},
    {6, 1, false, true,
     "https://download.microsoft.com/download/1/1/5/11565A9A-EA09-4F0A-A57E-520D5D138140/"
     "Windows6.1-KB2999226-x64.msu"},
    {6, 1, true, true,
     "https://download.microsoft.com/download/F/1/3/F13BEC9A-8FC6-4489-9D6A-F84BDC9496FE/"
     "Windows6.1-KB2999226-x64.msu"},
    {6, 2, false, false,
     "https://download.microsoft.com/download/1/E/8/1E8AFE90-5217-464D-9292-7D0B95A56CE4/"
     "Windows8-RT-KB2999226-x86.msu"},
    {6, 2, false, true,
     "https://download.microsoft.com/download/A/C/1/AC15393F-A6E6-469B-B222-C44B3BB6ECCC/"
     "Windows8-RT-KB2999226-x64.msu"},
    {6, 2, true, true,
     "https://download.microsoft.com/download/9/3/E/93E0745A-EAE9-4B5A-B50C-012F2D3B6659/"
     "Windows8-RT-KB2999226-x64.msu"},
    {6, 3, false, false,
     "https://download.microsoft.com/download/E/4/6/E4694323-8290-4A08-82DB-81F2EB9452C2/"
     "Windows8.1-KB2999226-x86.msu"},
    {6, 3, false, true,
     "https://download.microsoft.com/download/9/6/F/96FD0525-3DDF-423D-8845-5F92F4A6883E/"
     "Windows8.1-KB2999226-x64.msu"},
    {6, 3, true, true,
     "https://download.microsoft.com/download/D/1/3/D13E3150-3BB2-4B22-9D8A-47EE2D609FFF/"
     "Windows8.1-KB2999226-x64.msu"},
};

}  // namespace

HWND ClientWindowFromArgument(const std::wstring& argument) {
  // find gives npos when there is no blank, and substr then takes the whole argument.
  const std::wstring number = argument.substr(0, argument.find(L' '));
  // Signed, so that a handle written as a negative number reads back.
  const long long value = std::wcstoll(number.c_str(), nullptr, 10);
  // Text without leading digits reads as 0, a null handle; "-5 x" reads as -5, widened through
  // intptr_t.
  return reinterpret_cast<HWND>(static_cast<intptr_t>(value));
}

SetLongNameArgument SplitSetLongNameArgument(const std::wstring& argument) {
  SetLongNameArgument result;
  const size_t first = argument.find(L'"');
  if (first == std::wstring::npos) return result;
  const size_t second = argument.find(L'"', first + 1);
  // Without a second quote the folder runs to the end: for "C:\Games (one quote) the folder is
  // C:\Games and rest stays empty.
  result.installFolder = argument.substr(
      first + 1, second == std::wstring::npos ? std::wstring::npos : second - first - 1);
  if (second == std::wstring::npos) return result;
  const size_t third = argument.find(L'"', second + 1);
  // rest keeps the third quote itself: for "C:\A" "B" the folder is C:\A and rest is "B" with its
  // quotes.
  if (third != std::wstring::npos) result.rest = argument.substr(third);
  return result;
}

int FormSizeIndex(int runMode) {
  switch (runMode) {
    case core::rmUpdate:
    case core::rmSetLongName:
      return 1;
    case core::rmUninstaller:
      return 2;
    default:
      return 0;
  }
}

std::string KbPackageUrl(DWORD major, DWORD minor, BYTE productType, bool x64) {
  // Any product type other than a workstation counts as a server.
  const bool server = productType != VER_NT_WORKSTATION;
  for (const KbPackage& p : kKbPackages)
    if (p.major == major && p.minor == minor && p.server == server && p.x64 == x64) return p.url;
  // A version without entries, such as 10.0, or a 32-bit server gives the empty address.
  return std::string();
}

std::string UserAgentHeader(const std::string& product, const std::string& version) {
  return "User-Agent: " + product + " " + version + "\r\n";
}

}  // namespace logic
