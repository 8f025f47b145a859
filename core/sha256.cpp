#include "core/sha256.h"

// The digest functions without the provider machinery: they keep the whole
// algorithm registry of the library out of the executable.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace core {

CSha256::CSha256() : state_(new SHA256_CTX()) { SHA256_Init(state_.get()); }

CSha256::~CSha256() = default;

void CSha256::Update(const void* bytes, size_t length) {
  if (length) SHA256_Update(state_.get(), bytes, length);
}

void CSha256::Finish(uint8_t digest[kSha256Size]) {
  SHA256_Final(digest, state_.get());
  SHA256_Init(state_.get());
}

std::wstring CSha256::FinishHex() {
  uint8_t digest[kSha256Size];
  Finish(digest);
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring hex;
  hex.reserve(2 * kSha256Size);
  for (uint8_t byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

}  // namespace core
