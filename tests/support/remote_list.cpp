/*
 * Reads a list view's item texts, also when the list belongs to another process. ListLines
 * allocates one RemoteItem in the list's process through RemoteBlock. For each item it writes an
 * LVITEMW whose text pointer points into that block, asks the list to fill it with
 * LVM_GETITEMTEXTW, and reads the text back. The same block serves every item and is released when
 * RemoteBlock goes out of scope.
 */
#include "support/remote_list.h"

#include <commctrl.h>

#include "core/handle.h"

namespace test {
namespace {

// Texts longer than 1023 characters are cut.
const size_t kLineChars = 1024;

// One item and its text buffer, as the list's process sees them.
struct RemoteItem {
  LVITEMW item;
  wchar_t text[kLineChars];
};

// The buffer in the list's process, released with its owner.
class RemoteBlock {
 public:
  // The allocation may fail and leave at_ null, which ListLines checks before use.
  explicit RemoteBlock(HANDLE process)
      : process_(process),
        at_(static_cast<RemoteItem*>(::VirtualAllocEx(process, nullptr, sizeof(RemoteItem),
                                                      MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {}
  // Freed through the process handle, so that handle must outlive the block; in ListLines, process
  // is declared first and so destroyed last.
  ~RemoteBlock() {
    if (at_) ::VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  RemoteItem* Get() const { return at_; }

 private:
  HANDLE process_;
  RemoteItem* at_;
};

}  // namespace

std::vector<std::wstring> ListLines(HWND list) {
  std::vector<std::wstring> lines;
  DWORD processId = 0;
  if (!list || !::GetWindowThreadProcessId(list, &processId)) return lines;
  core::CScopedHandle process(
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  if (!process.IsValid()) return lines;
  RemoteBlock block(process.Get());
  RemoteItem* remote = block.Get();
  if (!remote) return lines;
  // The item count is read once, before the loop.
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    RemoteItem local = {};
    local.item.mask = LVIF_TEXT;
    // An address in the list's process, which the list writes the text to.
    local.item.pszText = remote->text;
    local.item.cchTextMax = static_cast<int>(kLineChars);
    SIZE_T moved = 0;
    // Only the LVITEMW part is written; the text buffer is left for the list to fill.
    if (!::WriteProcessMemory(process.Get(), remote, &local, sizeof(local.item), &moved)) break;
    ::SendMessageW(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&remote->item));
    // A failed write or read ends the loop, and the lines read so far are returned.
    if (!::ReadProcessMemory(process.Get(), remote->text, local.text, sizeof(local.text), &moved))
      break;
    // Ends the text even when the list filled the whole buffer.
    local.text[kLineChars - 1] = L'\0';
    lines.emplace_back(local.text);
  }
  return lines;
}

}  // namespace test
