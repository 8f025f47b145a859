// A block of memory that ends right before a page no one may touch: a write
// or read past its end faults at once instead of passing unseen.
#pragma once

#include <cstddef>
#include <string>

namespace test {

class GuardedBlock {
 public:
  explicit GuardedBlock(size_t size);
  // A copy of bytes, its last byte right before the guard page.
  explicit GuardedBlock(const std::string& bytes);
  ~GuardedBlock();
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  // Null when the memory could not be had; never null for size 0.
  char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  void* base_ = nullptr;
  char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace test
