// A test authority in a root store of the Wine prefix for one scope, so that
// what it signed (a server's certificate, a package) is trusted meanwhile.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <string>

namespace test {

class TrustedRoot {
 public:
  // Adds the DER certificate der to the "Root" store of location
  // (CERT_SYSTEM_STORE_CURRENT_USER or CERT_SYSTEM_STORE_LOCAL_MACHINE);
  // the store writes its changes when it closes. Removed again on
  // destruction when it was added.
  TrustedRoot(const std::string& der, DWORD location);
  ~TrustedRoot();
  TrustedRoot(const TrustedRoot&) = delete;
  TrustedRoot& operator=(const TrustedRoot&) = delete;

  bool Added() const { return added_; }

 private:
  HCERTSTORE OpenRoot() const;
  const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(der_.data()); }
  DWORD Length() const { return static_cast<DWORD>(der_.size()); }

  std::string der_;
  DWORD location_;
  bool added_ = false;
};

}  // namespace test
