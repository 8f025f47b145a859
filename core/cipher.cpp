#include "core/cipher.h"

// The block functions without the provider machinery: they keep the whole
// algorithm registry of the library out of the executable.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/crypto.h>

#include <cstring>

namespace core {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const uint32_t kBlockSize = 16;

// The key schedule, wiped when it goes.
struct ScheduledKey {
  AES_KEY key;
  ~ScheduledKey() { OPENSSL_cleanse(&key, sizeof key); }
};

bool Schedule(const char* keyText, bool encrypt, ScheduledKey* scheduled) {
  uint8_t key[16];
  const bool ok = CCipher::ParseKey(keyText, key) &&
                  (encrypt ? AES_set_encrypt_key(key, 128, &scheduled->key)
                           : AES_set_decrypt_key(key, 128, &scheduled->key)) == 0;
  OPENSSL_cleanse(key, sizeof key);
  return ok;
}

}  // namespace

bool CCipher::ParseKey(const char* keyText, uint8_t key[16]) {
  std::memset(key, 0, 16);
  if (!keyText) return false;
  size_t length = std::strlen(keyText);
  if (length / 2 > 16) return false;
  if (length % 2) return false;  // a lone last digit is not a byte
  for (size_t i = 0; i < length; i += 2) {
    int hi = HexDigit(keyText[i]), lo = HexDigit(keyText[i + 1]);
    if (hi < 0 || lo < 0) return false;
    key[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

bool CCipher::Encrypt(const char* keyText, const void* plain, uint32_t length, CBuffer& out) {
  ScheduledKey key;
  if (out.Size() != 0 || length > INT32_MAX - 2 * kBlockSize || !Schedule(keyText, true, &key))
    return false;
  // Always a padding block's worth: a full block of padding after whole blocks.
  const uint32_t padded = (length / kBlockSize + 1) * kBlockSize;
  if (!out.Reserve(padded)) return false;
  const uint8_t* in = static_cast<const uint8_t*>(plain);
  uint8_t* to = out.Tail(0);
  const uint32_t whole = length / kBlockSize * kBlockSize;
  for (uint32_t at = 0; at < whole; at += kBlockSize)
    AES_ecb_encrypt(in + at, to + at, &key.key, AES_ENCRYPT);
  uint8_t last[kBlockSize];
  const uint32_t rest = length - whole;
  std::memcpy(last, in + whole, rest);
  std::memset(last + rest, static_cast<int>(kBlockSize - rest), kBlockSize - rest);
  AES_ecb_encrypt(last, to + whole, &key.key, AES_ENCRYPT);
  return out.Commit(padded);
}

bool CCipher::Decrypt(const char* keyText, const void* cipher, uint32_t length, CBuffer& out) {
  ScheduledKey key;
  if (out.Size() != 0 || length == 0 || length % kBlockSize || length > INT32_MAX ||
      !Schedule(keyText, false, &key) || !out.Reserve(length))
    return false;
  const uint8_t* in = static_cast<const uint8_t*>(cipher);
  uint8_t* to = out.Tail(0);
  for (uint32_t at = 0; at < length; at += kBlockSize)
    AES_ecb_encrypt(in + at, to + at, &key.key, AES_DECRYPT);
  // The padding must be whole: 1 to 16 bytes, each holding its count.
  const uint8_t pad = to[length - 1];
  bool ok = pad >= 1 && pad <= kBlockSize;
  for (uint32_t i = 1; ok && i <= pad; ++i) ok = to[length - i] == pad;
  if (!ok) {
    OPENSSL_cleanse(to, length);
    return false;
  }
  return out.Commit(length - pad);
}

}  // namespace core
