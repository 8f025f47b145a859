// Blowfish in CBC mode with an all-zero starting vector, streamed: bytes go
// in at any length and come out as whole enciphered blocks; Finish pads what
// is left (PKCS#7) and enciphers it.
#pragma once

#include <cstdint>
#include <memory>

struct bf_key_st;

namespace core {

const uint32_t kBlowfishBlock = 8;

class CBlowfishCbc {
 public:
  CBlowfishCbc();
  ~CBlowfishCbc();
  CBlowfishCbc(const CBlowfishCbc&) = delete;
  CBlowfishCbc& operator=(const CBlowfishCbc&) = delete;

  // False for an empty key.
  bool Start(const void* key, uint32_t keyLength, bool encrypt);
  // Writes the whole blocks that length more bytes complete to out, which
  // has room for length + kBlowfishBlock bytes; returns how many.
  uint32_t Update(const uint8_t* in, uint32_t length, uint8_t* out);
  // Enciphering: the padded last block into out (kBlowfishBlock bytes).
  uint32_t Finish(uint8_t* out);

 private:
  void Blocks(const uint8_t* in, uint32_t length, uint8_t* out);

  std::unique_ptr<bf_key_st> key_;
  bool encrypt_ = true;
  uint8_t vector_[kBlowfishBlock] = {};
  uint8_t pending_[kBlowfishBlock] = {};
  uint32_t pendingLength_ = 0;
};

}  // namespace core
