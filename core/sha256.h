// SHA-256 of bytes given in any number of pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct SHA256state_st;

namespace core {

const size_t kSha256Size = 32;

class CSha256 {
 public:
  CSha256();
  ~CSha256();
  CSha256(const CSha256&) = delete;
  CSha256& operator=(const CSha256&) = delete;

  void Update(const void* bytes, size_t length);
  // The digest of everything given since construction or the last Finish,
  // which starts a new one.
  void Finish(uint8_t digest[kSha256Size]);
  // The same as 64 lower-case hexadecimal digits.
  std::wstring FinishHex();

 private:
  std::unique_ptr<SHA256state_st> state_;
};

}  // namespace core
