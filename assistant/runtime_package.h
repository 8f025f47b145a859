// The check of the Windows update package before the assistant runs it
// with administrator rights: it must carry a valid signature that the
// system trusts, and its SHA-256 must be the one the launcher wrote beside
// it from the distributor's configuration ("<package>.sha256", 64
// hexadecimal digits). The second check stands because Wine's signature
// check of a cabinet file does not compare the signed digest with the
// content.
#pragma once

#include <windows.h>

#include <string>

#include "core/file.h"

namespace assistant {

enum class PackageVerdict {
  Genuine,
  Unreadable,      // the package cannot be opened or read
  NotSigned,       // no valid signature from a trusted publisher
  NoDigest,        // no expected SHA-256 beside the package
  DigestMismatch,  // the content is not the package the distributor named
};

// "Genuine", "NotSigned" and likewise, for the log.
const wchar_t* PackageVerdictName(PackageVerdict verdict);

// Opens the package so that nobody can change, rename or delete it while it
// is checked and run (others may read it); *package keeps it open. Then
// checks it as above. *trustResult receives WinVerifyTrust's result.
PackageVerdict OpenGenuinePackage(const std::wstring& path, core::CFileT<wchar_t>* package,
                                  LONG* trustResult);

// The lower-case hexadecimal SHA-256 of the open file's content (read from
// its start); empty when it cannot be read.
std::wstring Sha256Hex(HANDLE file);

}  // namespace assistant
