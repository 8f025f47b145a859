// AES-128 in ECB mode with PKCS#7 padding; the key is given as up to 32
// hexadecimal digits (missing key bytes are zero).
#pragma once

#include <cstdint>

#include "core/buffer.h"

namespace core {

class CCipher {
 public:
  CCipher() = default;
  CCipher(const CCipher&) = delete;
  CCipher& operator=(const CCipher&) = delete;

  // The output buffer must be empty; nothing is committed on failure.
  bool Encrypt(const char* keyText, const void* plain, uint32_t length, CBuffer& out);
  bool Decrypt(const char* keyText, const void* cipher, uint32_t length, CBuffer& out);

  // Turns the key text into the 16-byte key; false on a bad text.
  static bool ParseKey(const char* keyText, uint8_t key[16]);
};

}  // namespace core
