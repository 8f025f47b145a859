/*
 * Derives per-slot names: slot 0 keeps the base name, every other slot appends its number.
 */
#include "core/install_slot_names.h"

namespace core {

std::wstring SlotValueName(int slot) {
  return slot == 0 ? std::wstring(L"Directory") : L"Directory" + std::to_wstring(slot);
}

std::wstring ShownName(const std::wstring& name, int slot) {
  // Slot 1 is shown as "name (2)", so the number counts from one.
  return slot <= 0 ? name : name + L" (" + std::to_wstring(slot + 1) + L")";
}

}  // namespace core
