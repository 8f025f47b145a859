/*
 * Commits the requested size rounded up to whole pages plus one more page, makes that last page
 * inaccessible, and places data_ so that its last byte sits right before the guard page.
 */
#include "support/guarded_block.h"

#include <windows.h>

#include <cstring>

namespace test {

GuardedBlock::GuardedBlock(size_t size) : size_(size) {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  const size_t page = info.dwPageSize;
  // For example, size 5000 with 4096-byte pages gives usable 8192, and data_ starts 3192 bytes
  // into the block.
  const size_t usable = (size + page - 1) / page * page;
  base_ = ::VirtualAlloc(nullptr, usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!base_) return;
  char* guard = static_cast<char*>(base_) + usable;
  DWORD old = 0;
  if (!::VirtualProtect(guard, page, PAGE_NOACCESS, &old)) return;
  data_ = guard - size;
}

GuardedBlock::GuardedBlock(const std::string& bytes) : GuardedBlock(bytes.size()) {
  if (data_) std::memcpy(data_, bytes.data(), bytes.size());
}

GuardedBlock::~GuardedBlock() {
  if (base_) ::VirtualFree(base_, 0, MEM_RELEASE);
}

}  // namespace test
