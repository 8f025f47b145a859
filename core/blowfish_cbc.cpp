/*
 * Streams Blowfish CBC through the library's block functions. Start schedules the key and resets
 * the chaining vector and pending bytes. Update holds a partial block in pending_ and processes
 * whole blocks. Finish pads the held bytes into one last block. The vector carries across calls,
 * so bytes must pass in stream order.
 */
#include "core/blowfish_cbc.h"

// The block functions without the provider machinery: they keep the whole
// algorithm registry of the library out of the executable.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/crypto.h>

#include <cstring>

namespace core {

CBlowfishCbc::CBlowfishCbc() = default;

CBlowfishCbc::~CBlowfishCbc() {
  // The key schedule is wiped before the unique_ptr frees it.
  if (key_) OPENSSL_cleanse(key_.get(), sizeof *key_);
}

bool CBlowfishCbc::Start(const void* key, uint32_t keyLength, bool encrypt) {
  if (!key || !keyLength) return false;
  if (!key_) key_.reset(new BF_KEY());
  // The schedule takes at most 72 key bytes and cuts longer keys.
  const uint32_t most = (BF_ROUNDS + 2) * 4;
  const int used = static_cast<int>(keyLength < most ? keyLength : most);
  BF_set_key(key_.get(), used, static_cast<const unsigned char*>(key));
  encrypt_ = encrypt;
  // Each Start restarts the chain from a zero vector.
  std::memset(vector_, 0, sizeof vector_);
  pendingLength_ = 0;
  return true;
}

void CBlowfishCbc::Blocks(const uint8_t* in, uint32_t length, uint8_t* out) {
  BF_cbc_encrypt(in, out, static_cast<long>(length), key_.get(), vector_,
                 encrypt_ ? BF_ENCRYPT : BF_DECRYPT);
}

uint32_t CBlowfishCbc::Update(const uint8_t* in, uint32_t length, uint8_t* out) {
  uint32_t produced = 0;
  if (pendingLength_) {
    const uint32_t take = length < kBlowfishBlock - pendingLength_ ? length
                                                                   : kBlowfishBlock - pendingLength_;
    std::memcpy(pending_ + pendingLength_, in, take);
    pendingLength_ += take;
    in += take;
    length -= take;
    // Still short of a block: the bytes stay pending and nothing is written. With 3 pending and 10
    // new bytes, 5 complete a block and 5 stay pending, returning 8.
    if (pendingLength_ < kBlowfishBlock) return 0;
    Blocks(pending_, kBlowfishBlock, out);
    produced = kBlowfishBlock;
    pendingLength_ = 0;
  }
  const uint32_t whole = length / kBlowfishBlock * kBlowfishBlock;
  if (whole) Blocks(in, whole, out + produced);
  produced += whole;
  pendingLength_ = length - whole;
  std::memcpy(pending_, in + whole, pendingLength_);
  return produced;
}

uint32_t CBlowfishCbc::Finish(uint8_t* out) {
  // pad is 1 to 8. With nothing pending, a whole block of eight 8s is enciphered.
  const uint8_t pad = static_cast<uint8_t>(kBlowfishBlock - pendingLength_);
  std::memset(pending_ + pendingLength_, pad, pad);
  Blocks(pending_, kBlowfishBlock, out);
  pendingLength_ = 0;
  return kBlowfishBlock;
}

}  // namespace core
