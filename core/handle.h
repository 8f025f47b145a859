// Owners of Win32 resources: one move-only owner template over any handle
// type, one line per resource kind. Nothing outside core/ calls a release
// function itself; every release keeps the caller's GetLastError().
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <wininet.h>

#include <utility>

namespace core {

// Owns one resource described by Traits:
//   using Type = ...;            the handle type
//   static Type Invalid();       what "no resource" is
//   static void Close(Type);     how it is released
// Null is never released either, whatever Invalid() says.
template <class Traits>
class CScopedT {
 public:
  using Type = typename Traits::Type;

  CScopedT() : value_(Traits::Invalid()) {}
  explicit CScopedT(Type value) : value_(value) {}
  ~CScopedT() { Close(); }

  CScopedT(const CScopedT&) = delete;
  CScopedT& operator=(const CScopedT&) = delete;
  CScopedT(CScopedT&& other) noexcept : value_(other.Release()) {}
  CScopedT& operator=(CScopedT&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  bool IsValid() const { return value_ != Traits::Invalid() && value_ != Type(); }
  explicit operator bool() const { return IsValid(); }
  Type Get() const { return value_; }

  // Takes ownership of value; the previous resource is released. Resetting
  // to the value already held keeps it (it is not released under the owner).
  void Reset(Type value = Traits::Invalid()) {
    if (value == value_) return;
    Close();
    value_ = value;
  }

  // Hands the resource to the caller, who must release it.
  [[nodiscard]] Type Release() {
    Type value = value_;
    value_ = Traits::Invalid();
    return value;
  }

  void Close() {
    if (IsValid()) {
      // Keep the caller's error code: releasing is not what failed.
      DWORD error = ::GetLastError();
      Traits::Close(value_);
      ::SetLastError(error);
    }
    value_ = Traits::Invalid();
  }

 private:
  Type value_;
};

// Kept for the owners written before the template took any handle type.
template <class Traits>
using CScopedHandleT = CScopedT<Traits>;

// Traits of the kinds the launcher holds.
struct KernelHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::CloseHandle(h); }
};
// CreateFile style handles use INVALID_HANDLE_VALUE.
struct FileHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::CloseHandle(h); }
};
struct FindHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::FindClose(h); }
};
struct RegKeyTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static void Close(Type key) { ::RegCloseKey(key); }
};
struct InternetHandleTraits {
  using Type = HINTERNET;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::InternetCloseHandle(h); }
};
template <class Object>
struct GdiObjectTraits {
  using Type = Object;
  static Type Invalid() { return nullptr; }
  static void Close(Type object) { ::DeleteObject(object); }
};
// A device context made by CreateCompatibleDC or CreateDC.
struct CreatedDcTraits {
  using Type = HDC;
  static Type Invalid() { return nullptr; }
  static void Close(Type dc) { ::DeleteDC(dc); }
};
struct MenuTraits {
  using Type = HMENU;
  static Type Invalid() { return nullptr; }
  static void Close(Type menu) { ::DestroyMenu(menu); }
};
// A window the owner made; it must be destroyed on the thread that made it.
struct WindowTraits {
  using Type = HWND;
  static Type Invalid() { return nullptr; }
  static void Close(Type window) { ::DestroyWindow(window); }
};
struct IconTraits {
  using Type = HICON;
  static Type Invalid() { return nullptr; }
  static void Close(Type icon) { ::DestroyIcon(icon); }
};
// Memory the system allocated with LocalAlloc for the caller
// (CommandLineToArgvW, FormatMessage, security descriptors).
struct LocalMemoryTraits {
  using Type = HLOCAL;
  static Type Invalid() { return nullptr; }
  static void Close(Type block) { ::LocalFree(block); }
};
// A GlobalAlloc block (the memory behind a stream of CreateStreamOnHGlobal).
struct GlobalMemoryTraits {
  using Type = HGLOBAL;
  static Type Invalid() { return nullptr; }
  static void Close(Type block) { ::GlobalFree(block); }
};

// A module loaded with LoadLibrary.
struct ModuleTraits {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static void Close(Type module) { ::FreeLibrary(module); }
};
// A COM interface pointer: one reference, given back with Release.
template <class Interface>
struct ComInterfaceTraits {
  using Type = Interface*;
  static Type Invalid() { return nullptr; }
  static void Close(Type object) { object->Release(); }
};
// Memory the system allocated with CoTaskMemAlloc for the caller (item ID
// lists of the shell, whose allocator is the COM task allocator).
struct CoTaskMemoryTraits {
  using Type = void*;
  static Type Invalid() { return nullptr; }
  static void Close(Type block) { ::CoTaskMemFree(block); }
};
// A SID from AllocateAndInitializeSid.
struct AllocatedSidTraits {
  using Type = PSID;
  static Type Invalid() { return nullptr; }
  static void Close(Type sid) { ::FreeSid(sid); }
};

using CScopedHandle = CScopedT<KernelHandleTraits>;
using CScopedFileHandle = CScopedT<FileHandleTraits>;
using CScopedFindHandle = CScopedT<FindHandleTraits>;
using CScopedRegKey = CScopedT<RegKeyTraits>;
using CScopedInternetHandle = CScopedT<InternetHandleTraits>;
using CScopedBitmap = CScopedT<GdiObjectTraits<HBITMAP>>;
using CScopedRegion = CScopedT<GdiObjectTraits<HRGN>>;
using CScopedFont = CScopedT<GdiObjectTraits<HFONT>>;
using CScopedBrush = CScopedT<GdiObjectTraits<HBRUSH>>;
using CScopedPen = CScopedT<GdiObjectTraits<HPEN>>;
using CScopedCreatedDC = CScopedT<CreatedDcTraits>;
using CScopedMenu = CScopedT<MenuTraits>;
using CScopedIcon = CScopedT<IconTraits>;
using CScopedWindow = CScopedT<WindowTraits>;
using CScopedLocalMemory = CScopedT<LocalMemoryTraits>;
using CScopedModule = CScopedT<ModuleTraits>;
template <class Interface>
using CScopedComPtr = CScopedT<ComInterfaceTraits<Interface>>;
using CScopedCoTaskMemory = CScopedT<CoTaskMemoryTraits>;
using CScopedGlobalMemory = CScopedT<GlobalMemoryTraits>;
using CScopedSid = CScopedT<AllocatedSidTraits>;

// COM on the calling thread for one scope. A thread that already uses COM
// in another apartment model keeps it: COM is usable, and is not ended here.
class CScopedComInit {
 public:
  CScopedComInit() : result_(::CoInitialize(nullptr)) {}
  ~CScopedComInit() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  CScopedComInit(const CScopedComInit&) = delete;
  CScopedComInit& operator=(const CScopedComInit&) = delete;

  bool IsReady() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// A device context of a window (GetDC, GetWindowDC), given back with
// ReleaseDC to the window it came from.
class CScopedWindowDC {
 public:
  CScopedWindowDC() = default;
  // Takes the DC of window (null: the screen) from GetDC.
  explicit CScopedWindowDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
  CScopedWindowDC(HWND window, HDC dc) : window_(window), dc_(dc) {}
  ~CScopedWindowDC() { Close(); }
  CScopedWindowDC(const CScopedWindowDC&) = delete;
  CScopedWindowDC& operator=(const CScopedWindowDC&) = delete;
  CScopedWindowDC(CScopedWindowDC&& other) noexcept
      : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
  CScopedWindowDC& operator=(CScopedWindowDC&& other) noexcept {
    if (this != &other) {
      Close();
      window_ = other.window_;
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }

  bool IsValid() const { return dc_ != nullptr; }
  HDC Get() const { return dc_; }
  void Close() {
    if (!dc_) return;
    DWORD error = ::GetLastError();
    ::ReleaseDC(window_, dc_);
    ::SetLastError(error);
    dc_ = nullptr;
  }

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

// An object selected into a device context; the previous object is selected
// again when the scope ends. The selected object stays owned by its owner.
class CScopedSelectObject {
 public:
  CScopedSelectObject(HDC dc, HGDIOBJ object)
      : dc_(dc), previous_(dc && object ? ::SelectObject(dc, object) : nullptr) {}
  ~CScopedSelectObject() {
    if (dc_ && previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }
  CScopedSelectObject(const CScopedSelectObject&) = delete;
  CScopedSelectObject& operator=(const CScopedSelectObject&) = delete;

  bool IsValid() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A window procedure put in front of a window's own with SetWindowSubclass,
// taken out again when the scope ends or at Remove. A window may be
// destroyed first: the procedure then calls Remove on WM_NCDESTROY, the
// window's last message.
class CScopedWindowSubclass {
 public:
  CScopedWindowSubclass() = default;
  ~CScopedWindowSubclass() { Remove(); }
  CScopedWindowSubclass(const CScopedWindowSubclass&) = delete;
  CScopedWindowSubclass& operator=(const CScopedWindowSubclass&) = delete;

  // Adds proc (with id and data) to window; a procedure held before is
  // taken out first. False when the system refused.
  bool Attach(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
    Remove();
    if (!window || !::SetWindowSubclass(window, proc, id, data)) return false;
    window_ = window;
    proc_ = proc;
    id_ = id;
    return true;
  }
  bool IsAttached() const { return window_ != nullptr; }
  void Remove() {
    if (!window_) return;
    DWORD error = ::GetLastError();
    ::RemoveWindowSubclass(window_, proc_, id_);
    ::SetLastError(error);
    window_ = nullptr;
  }

 private:
  HWND window_ = nullptr;
  SUBCLASSPROC proc_ = nullptr;
  UINT_PTR id_ = 0;
};

// The two handles CreateProcess hands out.
class CScopedProcessInformation {
 public:
  CScopedProcessInformation() = default;
  // Takes both handles of a CreateProcess result.
  explicit CScopedProcessInformation(const PROCESS_INFORMATION& info)
      : process_(info.hProcess), thread_(info.hThread), id_(info.dwProcessId) {}

  HANDLE Process() const { return process_.Get(); }
  HANDLE Thread() const { return thread_.Get(); }
  DWORD ProcessId() const { return id_; }
  // Hands the process handle to the caller; the thread handle is closed.
  [[nodiscard]] HANDLE ReleaseProcess() {
    thread_.Close();
    return process_.Release();
  }

 private:
  CScopedHandle process_;
  CScopedHandle thread_;
  DWORD id_ = 0;
};

}  // namespace core
