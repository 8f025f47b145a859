/*
 * Builds the one-line Windows description for the log header in two stages. GetOsDescription reads
 * the version, processor and product facts from the system. DescribeOs turns those facts into text
 * without touching the system again, for example "Microsoft Windows 10 Professional (Build 19045),
 * 64-bit" for a workstation at major 10, minor 0, product 48 and AMD64. Because of this split, the
 * text can be built from any OsVersionFacts. Two helpers supply the 5.2 family text and the
 * edition suffix used from NT 6 on.
 */
#include "core/os_description.h"

namespace core {
namespace {

// Picks the edition text appended after an NT 6 or NT 10 name by its GetProductInfo number. Any
// number not listed adds nothing, and that includes the 0 left when GetProductInfo is unavailable.
const wchar_t* ProductSuffix(DWORD product) {
  switch (product) {
    case 1: return L" Ultimate Edition";
    case 2: return L" Home Basic Edition";
    case 3: return L" Home Premium Edition";
    case 4: case 10: return L" Enterprise Edition";
    case 6: return L" Business Edition";
    case 7: return L" Standard Edition";
    case 8: return L" Datacenter Edition";
    case 9: return L" Small Business Server";
    case 11: return L" Starter Edition";
    case 12: return L" Datacenter Edition (core installation)";
    case 13: return L" Standard Edition (core installation)";
    case 14: return L" Enterprise Edition (core installation)";
    case 15: return L" Enterprise Edition for Itanium-based Systems";
    case 17: return L" Web Server Edition";
    case 18: return L" Cluster Server Edition";
    case 25: return L" Small Business Server Premium Edition";
    case 48: return L" Professional";
    case 72: return L" Enterprise Evaluation";
    case 84: return L" Enterprise N Evaluation";
    case 98: return L" Home N";
    case 99: return L" Home China";
    case 100: return L" Home Single Language";
    case 101: return L" Home";
    case 121: return L" Education";
    case 122: return L" Education N";
    case 123: return L" IoT Core";
    case 125: return L" Enterprise 2015 LTSB";
    case 126: return L" Enterprise 2015 LTSB N";
    case 129: return L" Enterprise 2015 LTSB Evaluation";
    case 130: return L" Enterprise 2015 LTSB N Evaluation";
    default: return L"";
  }
}

// Appends the 5.2 family name and, for servers, an edition chosen by architecture and suite bits.
// In each chain the first bit tested wins, so a mask holding both 0x80 and 0x2 reads as
// Datacenter.
void DescribeServer2003(const OsVersionFacts& f, bool workstation, std::wstring& t) {
  const WORD suite = f.suiteMask;
  if (f.serverR2) t += L"Windows Server 2003 R2,";
  else if (suite & 0x2000) t += L"Windows Storage Server 2003";
  else if (suite & 0x8000) t += L"Windows Home Server";
  else if (workstation && f.architecture == PROCESSOR_ARCHITECTURE_AMD64)
    t += L"Windows XP Professional x64 Edition";
  else t += L"Windows Server 2003,";
  // Workstations at 5.2 get only the family name and no edition text.
  if (workstation) return;
  // Itanium servers get an edition only when one of the two bits is set; otherwise nothing follows
  // the family name.
  if (f.architecture == PROCESSOR_ARCHITECTURE_IA64) {
    if (suite & 0x80) t += L" Datacenter Edition for Itanium-based Systems";
    else if (suite & 0x2) t += L" Enterprise Edition for Itanium-based Systems";
  } else if (f.architecture == PROCESSOR_ARCHITECTURE_AMD64) {
    if (suite & 0x80) t += L" Datacenter Edition";
    else if (suite & 0x2) t += L" Enterprise Edition";
    else t += L" Standard Edition";
  } else {
    // This branch covers any architecture other than IA64 and AMD64.
    if (suite & 0x4000) t += L" Compute Cluster Edition";
    else if (suite & 0x80) t += L" Datacenter Edition";
    else if (suite & 0x2) t += L" Enterprise Edition";
    else if (suite & 0x400) t += L" Web Edition";
    else t += L" Standard Edition";
  }
}

}  // namespace

// Starts from "Microsoft " and appends the family name chosen by major.minor. For NT 6 and NT 10
// the product suffix follows, then the service pack, then the build, and from NT 6 on the bitness.
void DescribeOs(const OsVersionFacts& f, OsDescription& out) {
  const bool workstation = f.productType == VER_NT_WORKSTATION;
  std::wstring t = L"Microsoft ";
  bool suffix = false;
  // A major/minor pair that matches no branch, such as 5.3 or 7.0, leaves only "Microsoft " ahead
  // of the service pack and build.
  if (f.major == 5 && f.minor == 0) {
    t += L"Windows 2000";
    if (workstation) t += L" Professional";
    else if (f.suiteMask & 0x80) t += L"Datacenter Server";
    else if (f.suiteMask & 0x2) t += L" Advanced Server";
    else t += L" Server";
  } else if (f.major == 5 && f.minor == 1) {
    t += L"Windows XP";
    t += (f.suiteMask & 0x200) ? L" Home Edition" : L" Professional";
  } else if (f.major == 5 && f.minor == 2) {
    DescribeServer2003(f, workstation, t);
  } else if (f.major == 6) {
    // Only minors 0 to 4 are named. Any other minor leaves just the suffix, because suffix is
    // still set below.
    switch (f.minor) {
      case 0: t += workstation ? L"Windows Vista" : L"Windows Server 2008"; break;
      case 1: t += workstation ? L"Windows 7" : L"Windows Server 2008 R2"; break;
      case 2: t += workstation ? L"Windows 8" : L"Windows Server 2012"; break;
      case 3: t += workstation ? L"Windows 8.1" : L"Windows Server 2012 R2"; break;
      case 4: t += L"Windows 10 Technical Preview"; break;
      default: break;
    }
    suffix = true;
  } else if (f.major == 10) {
    if (f.minor == 0) {
      // The build splits the families. A workstation at build 22000 reads as Windows 11 and one at
      // 19045 as Windows 10. Servers below 17677 are 2016, exactly 17677 is the 2019 preview, and
      // anything above is 2019.
      if (workstation) t += f.build >= 21996 ? L"Windows 11" : L"Windows 10";
      else if (f.build < 17677) t += L"Windows Server 2016";
      else if (f.build == 17677) t += L"Windows Server 2019 Preview";
      else t += L"Windows Server 2019";
    }
    suffix = true;
  }
  if (suffix) t += ProductSuffix(f.productInfo);
  // A service-pack string such as "Service Pack 3" is added after one blank; an empty string adds
  // nothing.
  if (!f.servicePack.empty()) t += L" " + f.servicePack;
  t += L" (Build " + std::to_wstring(f.build) + L")";
  // The flag is reset first and set only for AMD64 from NT 6 on. A 5.x system therefore never gets
  // a bitness text or flag.
  out.is64Bit = false;
  if (f.major >= 6) {
    if (f.architecture == PROCESSOR_ARCHITECTURE_AMD64) {
      t += L", 64-bit";
      out.is64Bit = true;
    } else if (f.architecture == PROCESSOR_ARCHITECTURE_INTEL) {
      t += L", 32-bit";
    }
  }
  out.text = t;
  out.major = f.major;
  out.minor = f.minor;
  out.productType = f.productType;
}

// The fallback text and flag are written first, so a false return still leaves out with a readable
// description.
bool GetOsDescription(OsDescription& out) {
  out.text = L"Unknown operating system";
  out.is64Bit = false;
  OSVERSIONINFOEXW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  // The extended structure is asked for first. If that size is refused, the call is retried with
  // the basic size, and product type and suite mask then stay zero from the initialisation.
  if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) {
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) return false;
  }
  // Only NT-platform systems from major 5 on are described; anything else returns false with the
  // fallback text.
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion < 5) return false;

  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  SYSTEM_INFO system = {};
  using NativeInfo = void(WINAPI*)(SYSTEM_INFO*);
  // GetNativeSystemInfo is looked up at run time so that a 32-bit process on 64-bit Windows sees
  // the machine's real architecture. Where it is absent, GetSystemInfo gives the process's own
  // view.
  auto native = reinterpret_cast<NativeInfo>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "GetNativeSystemInfo")));
  if (native) native(&system);
  else ::GetSystemInfo(&system);

  OsVersionFacts facts;
  facts.major = version.dwMajorVersion;
  facts.minor = version.dwMinorVersion;
  facts.build = version.dwBuildNumber;
  facts.productType = version.wProductType;
  facts.suiteMask = version.wSuiteMask;
  facts.servicePack = version.szCSDVersion;
  facts.architecture = system.wProcessorArchitecture;
  facts.serverR2 = ::GetSystemMetrics(SM_SERVERR2) != 0;
  using ProductInfo = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, DWORD*);
  auto product = reinterpret_cast<ProductInfo>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "GetProductInfo")));
  // GetProductInfo is also resolved at run time and called only from major 6 on. Otherwise
  // productInfo stays 0, and ProductSuffix turns 0 into an empty suffix.
  if (product && facts.major >= 6) product(facts.major, facts.minor, 0, 0, &facts.productInfo);
  DescribeOs(facts, out);
  return true;
}

}  // namespace core
