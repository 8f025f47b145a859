// The taskbar identity: computed from the launcher's icon and the
// installation folder, handed to the client as " -appID" and set on the
// dialog through the shell's property store.
#include "logic/taskbar_identity.h"

#include <windows.h>

#include <objbase.h>
#include <propidl.h>
#include <propsys.h>

#include <cstdio>

#include "core/config/executable_crc.h"
#include "core/crc32.h"
#include "core/text.h"
#include "core/file.h"

namespace logic {
namespace {

// {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}: the application user model keys.
const GUID kAppUserModelFormat = {
    0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}};
// Each key is the application user model format with its property id.
const PROPERTYKEY kRelaunchCommand = {kAppUserModelFormat, 2};
const PROPERTYKEY kRelaunchIconResource = {kAppUserModelFormat, 3};
const PROPERTYKEY kRelaunchDisplayNameResource = {kAppUserModelFormat, 4};
const PROPERTYKEY kAppUserModelId = {kAppUserModelFormat, 5};
const PROPERTYKEY kPreventPinning = {kAppUserModelFormat, 9};
// {886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}
const IID kIidPropertyStore = {
    0x886D8EEB, 0x8CF2, 0x4446, {0x8D, 0x02, 0xCD, 0xBA, 0x1D, 0xBD, 0xCF, 0x99}};

using GetPropertyStoreForWindow = HRESULT(WINAPI*)(HWND, REFIID, void**);

bool SetText(IPropertyStore* store, const PROPERTYKEY& key, const std::wstring& text) {
  PROPVARIANT value;
  ::PropVariantInit(&value);
  // The size includes the terminating null: "abc" needs 4 wide characters, which is 8 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // The buffer comes from CoTaskMemAlloc because PropVariantClear frees a VT_LPWSTR with
  // CoTaskMemFree; it is freed after SetValue whether or not the value was accepted.
  value.pwszVal = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes));
  if (!value.pwszVal) return false;
  value.vt = VT_LPWSTR;
  ::memcpy(value.pwszVal, text.c_str(), bytes);
  const HRESULT result = store->SetValue(key, value);
  ::PropVariantClear(&value);
  return SUCCEEDED(result);
}

bool SetFlag(IPropertyStore* store, const PROPERTYKEY& key, bool flag) {
  PROPVARIANT value;
  ::PropVariantInit(&value);
  value.vt = VT_BOOL;
  // A VARIANT_BOOL true is VARIANT_TRUE, not 1; nothing is allocated, so no clear is needed.
  value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
  return SUCCEEDED(store->SetValue(key, value));
}

}  // namespace

uint32_t IconGroupCrc(HMODULE module) {
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(kIdentityIconGroupId), RT_GROUP_ICON);
  if (!found) return 0;
  const DWORD size = ::SizeofResource(module, found);
  HGLOBAL loaded = ::LoadResource(module, found);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  // 0 also when the resource cannot be loaded or locked, or is empty; loaded resources need no
  // freeing.
  if (!bytes || size == 0) return 0;
  return Crc32(bytes, size);
}

std::wstring TaskbarIdentity(const std::string& fullName, const std::wstring& installFolder,
                             uint32_t iconCrc) {
  const std::string folder = core::WideToAnsi(installFolder);
  // The CRC goes on from iconCrc over the folder's ANSI bytes. The cast prints values above
  // 0x7FFFFFFF as negative, so 0xFFFFFFFF becomes "_-1".
  const int32_t number = static_cast<int32_t>(Crc32Update(folder.data(), folder.size(), iconCrc));
  return L"AppID_" + core::AnsiToWide(fullName) + L"_" + std::to_wstring(number);
}

bool ApplyWindowIdentity(HWND window, const WindowIdentity& identity) {
  HMODULE shell = ::GetModuleHandleW(L"Shell32.dll");
  if (!shell) shell = ::LoadLibraryW(L"Shell32.dll");
  // Looked up at run time, so a shell without the function gives false instead of stopping the
  // launcher from loading.
  auto getStore = shell ? reinterpret_cast<GetPropertyStoreForWindow>(reinterpret_cast<void*>(
                              ::GetProcAddress(shell, "SHGetPropertyStoreForWindow")))
                        : nullptr;
  if (!getStore || !window) return false;
  IPropertyStore* store = nullptr;
  if (FAILED(getStore(window, kIidPropertyStore, reinterpret_cast<void**>(&store))) || !store)
    return false;
  bool ok;
  // preventPinning writes that flag only, and leaves the id and relaunch properties unset.
  if (identity.preventPinning) {
    ok = SetFlag(store, kPreventPinning, true);
  } else {
    // && stops at the first refused property, so the properties after it are not set.
    ok = SetText(store, kAppUserModelId, identity.id) &&
         SetText(store, kRelaunchCommand, identity.relaunchCommand) &&
         SetText(store, kRelaunchDisplayNameResource, identity.relaunchDisplayName) &&
         SetText(store, kRelaunchIconResource, identity.relaunchIcon);
  }
  // Commit runs even after a refusal, so the properties set before it are still committed, but the
  // result is false.
  ok = SUCCEEDED(store->Commit()) && ok;
  store->Release();
  return ok;
}

}  // namespace logic
