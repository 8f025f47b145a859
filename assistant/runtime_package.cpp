/*
 * Decides whether an update package may run by making checks in a fixed order, where the first
 * failure sets the verdict. The package is opened with read-only sharing, its signature is checked
 * through WinVerifyTrust, which is loaded at run time, and then its SHA-256 is compared with the
 * digest in the file beside it. The same open handle serves the signature check and the hashing
 * and stays open in *package for the caller.
 */
#include "assistant/runtime_package.h"

#include <softpub.h>
#include <wintrust.h>

#include <memory>
#include <vector>

#include "core/sha256.h"
#include "core/system_library.h"

namespace assistant {

namespace {

// 64 hexadecimal digits hold 256 bits.
const size_t kDigestChars = 64;
const DWORD kReadChunk = 64 * 1024;
const wchar_t kDigestSuffix[] = L".sha256";

// The trust verifier is loaded only by the runs that check a package.
LONG VerifySignature(const std::wstring& path, HANDLE file) {
  // Looked up once, on the first call; when it is unavailable, the result maps to NotSigned in
  // OpenGenuinePackage.
  static auto* const verifyTrust =
      core::SystemFunction<decltype(::WinVerifyTrust)>(L"wintrust.dll", "WinVerifyTrust");
  if (!verifyTrust) return static_cast<LONG>(TRUST_E_PROVIDER_UNKNOWN);
  WINTRUST_FILE_INFO fileInfo = {};
  fileInfo.cbStruct = sizeof fileInfo;
  fileInfo.pcwszFilePath = path.c_str();
  // The handle already opened is checked, not the file reopened by name.
  fileInfo.hFile = file;
  WINTRUST_DATA data = {};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  // No revocation check, so verification needs no network.
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  // INVALID_HANDLE_VALUE as the window means no user interaction; the second call with CLOSE frees
  // the state from the first call, whose result is kept.
  const LONG result = verifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  verifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return result;
}

// The expected digest, lower-cased; empty when the file is missing or does
// not start with 64 hexadecimal digits.
std::wstring ExpectedDigest(const std::wstring& path) {
  std::string text;
  // Only the first 64 characters are examined; anything after them is ignored.
  if (!core::ReadWholeFile(path + kDigestSuffix, text, 1024) || text.size() < kDigestChars)
    return std::wstring();
  std::wstring digest;
  for (size_t i = 0; i < kDigestChars; ++i) {
    // Lowered so that an upper-case digest matches the lower-case text from FinishHex.
    const char c = static_cast<char>(::tolower(static_cast<unsigned char>(text[i])));
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::wstring();
    digest += static_cast<wchar_t>(c);
  }
  return digest;
}

}  // namespace

const wchar_t* PackageVerdictName(PackageVerdict verdict) {
  switch (verdict) {
    case PackageVerdict::Genuine: return L"Genuine";
    case PackageVerdict::Unreadable: return L"Unreadable";
    case PackageVerdict::NotSigned: return L"NotSigned";
    case PackageVerdict::NoDigest: return L"NoDigest";
    case PackageVerdict::DigestMismatch: return L"DigestMismatch";
  }
  // Reached only for a value outside the enum.
  return L"Unknown";
}

std::wstring Sha256Hex(HANDLE file) {
  LARGE_INTEGER start = {};
  // Rewound because the signature check read through the same handle.
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return std::wstring();
  core::CSha256 digest;
  std::vector<unsigned char> buffer(kReadChunk);
  DWORD read = 0;
  do {
    if (!::ReadFile(file, buffer.data(), kReadChunk, &read, nullptr)) return std::wstring();
    digest.Update(buffer.data(), read);
  } while (read);
  return digest.FinishHex();
}

PackageVerdict OpenGenuinePackage(const std::wstring& path, core::CFileT<wchar_t>* package,
                                  LONG* trustResult) {
  *trustResult = 0;
  *package = core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!package->IsOpen()) return PackageVerdict::Unreadable;
  *trustResult = VerifySignature(path, package->Get());
  if (*trustResult != ERROR_SUCCESS) return PackageVerdict::NotSigned;
  const std::wstring expected = ExpectedDigest(path);
  // Checked before hashing, so a package without a digest is never read through.
  if (expected.empty()) return PackageVerdict::NoDigest;
  const std::wstring actual = Sha256Hex(package->Get());
  if (actual.empty()) return PackageVerdict::Unreadable;
  return actual == expected ? PackageVerdict::Genuine : PackageVerdict::DigestMismatch;
}

}  // namespace assistant
