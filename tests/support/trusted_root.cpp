/*
 * Puts a DER certificate into a system "Root" store while the object lives and takes it out again
 * when the object is destroyed, opening the store afresh through OpenRoot each time. The
 * destructor acts only when the add succeeded. It finds the stored copy by building a context from
 * the same bytes.
 */
#include "support/trusted_root.h"

namespace test {

TrustedRoot::TrustedRoot(const std::string& der, DWORD location) : der_(der), location_(location) {
  HCERTSTORE store = OpenRoot();
  if (!store) return;
  added_ = ::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, Bytes(), Length(),
                                              CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != 0;
  ::CertCloseStore(store, 0);
}

TrustedRoot::~TrustedRoot() {
  if (!added_) return;
  HCERTSTORE store = OpenRoot();
  if (!store) return;
  PCCERT_CONTEXT ours = ::CertCreateCertificateContext(X509_ASN_ENCODING, Bytes(), Length());
  // CERT_FIND_EXISTING matches the store's certificate that is identical to the context built from
  // der_.
  PCCERT_CONTEXT found = ours ? ::CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                             CERT_FIND_EXISTING, ours, nullptr)
                              : nullptr;
  if (found) ::CertDeleteCertificateFromStore(found);  // frees found
  if (ours) ::CertFreeCertificateContext(ours);
  ::CertCloseStore(store, 0);
}

HCERTSTORE TrustedRoot::OpenRoot() const {
  return ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, location_, L"Root");
}

}  // namespace test
