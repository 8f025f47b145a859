/*
 * Gives control windows a C++ object. Once per system class, it registers a superclass that adds
 * one pointer-sized slot after the system class's extra bytes. CreateChild publishes the object in
 * a thread-local slot, and the shared window procedure stores it in the window at its first
 * message. Later messages go to OnMessage before the system procedure. ReflectToChild sends a
 * parent's control notifications back to the control that sent them.
 */
#include "skin/window/window_object.h"

#include <map>
#include <mutex>
#include <string>

namespace skin::window {
namespace {

// One superclass per system class: its name, the system procedure and where
// its windows keep their object pointer (after the system class's bytes).
struct Superclass {
  std::wstring name;
  WNDPROC systemProc = nullptr;
  int objectOffset = 0;
};

std::mutex g_superclassLock;
// Guarded by g_superclassLock.
std::map<std::wstring, Superclass> g_superclasses;

// The object whose window CreateChild is making on this thread: the window
// procedure attaches it at the window's first message.
thread_local CWindowObject* t_creating = nullptr;

// The cache is keyed by the system class name alone, so later calls get the class registered with
// the first caller's instance and procedure.
bool RegisterSuperclass(const wchar_t* systemClass, HINSTANCE instance, WNDPROC proc,
                        Superclass* result) {
  std::lock_guard<std::mutex> lock(g_superclassLock);
  auto found = g_superclasses.find(systemClass);
  if (found != g_superclasses.end()) {
    *result = found->second;
    return true;
  }
  WNDCLASSEXW system = {};
  system.cbSize = sizeof(system);
  if (!::GetClassInfoExW(nullptr, systemClass, &system)) return false;
  Superclass made;
  made.name = std::wstring(L"LauncherSkin_") + systemClass;
  made.systemProc = system.lpfnWndProc;
  made.objectOffset = system.cbWndExtra;
  WNDCLASSEXW ours = system;
  ours.cbSize = sizeof(ours);
  ours.lpfnWndProc = proc;
  // For example, if the system class reserves 8 extra bytes, ours reserves 8 plus the pointer
  // size, and the object pointer sits at offset 8.
  ours.cbWndExtra = system.cbWndExtra + static_cast<int>(sizeof(LONG_PTR));
  ours.hInstance = instance;
  ours.lpszClassName = made.name.c_str();
  // Global classes of the system keep CS_GLOBALCLASS; ours is per module.
  ours.style &= ~CS_GLOBALCLASS;
  // A class of that name that is already registered counts as success.
  if (!::RegisterClassExW(&ours) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  *result = g_superclasses.emplace(systemClass, made).first->second;
  return true;
}

// The window that a control notification comes from, or null.
HWND NotifyingChild(HWND parent, UINT message, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
      return lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Menu items have no window of their own.
      return item && item->CtlType != ODT_MENU ? item->hwndItem : nullptr;
    }
    case WM_MEASUREITEM: {
      const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
      return item && item->CtlType != ODT_MENU
                 ? ::GetDlgItem(parent, static_cast<int>(item->CtlID))
                 : nullptr;
    }
    case WM_DELETEITEM: {
      const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
      return item ? item->hwndItem : nullptr;
    }
    case WM_COMPAREITEM: {
      const auto* item = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
      return item ? item->hwndItem : nullptr;
    }
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      return reinterpret_cast<HWND>(lParam);
    default:
      return nullptr;
  }
}

}  // namespace

CWindowObject::~CWindowObject() { DestroyWindow(); }

bool CWindowObject::CreateChild(const wchar_t* systemClass, DWORD style, const RECT& rect,
                                HWND parent, int id, HINSTANCE instance) {
  if (window_) {
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  Superclass superclass;
  if (!RegisterSuperclass(systemClass, instance, &WindowProc, &superclass)) return false;
  // Set before creation, because the first messages already reach CallSystemProc and Attach reads
  // objectOffset_.
  systemProc_ = superclass.systemProc;
  objectOffset_ = superclass.objectOffset;
  CWindowObject* outer = t_creating;
  t_creating = this;
  HWND made = ::CreateWindowExW(0, superclass.name.c_str(), L"", style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                                nullptr);
  // Restored, so a nested CreateChild on this thread leaves the slot as it found it.
  t_creating = outer;
  return made != nullptr;
}

void CWindowObject::DestroyWindow() {
  if (window_) ::DestroyWindow(window_);
}

bool CWindowObject::OnMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

LRESULT CWindowObject::CallSystemProc(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::CallWindowProcW(systemProc_, window_, message, wParam, lParam);
}

CWindowObject* CWindowObject::Attach(HWND window) {
  CWindowObject* self = t_creating;
  if (!self) return nullptr;
  // Cleared so that only the first window that asks takes this object.
  t_creating = nullptr;
  self->window_ = window;
  ::SetWindowLongPtrW(window, self->objectOffset_, reinterpret_cast<LONG_PTR>(self));
  return self;
}

LRESULT CALLBACK CWindowObject::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  // The offset is the same for every window of one superclass; the first
  // message finds the object through the thread's creation slot.
  const int offset = static_cast<int>(::GetClassLongPtrW(window, GCL_CBWNDEXTRA)) -
                     static_cast<int>(sizeof(LONG_PTR));
  // Zero until Attach has run, because the system zeroes a window's extra bytes.
  auto* self = reinterpret_cast<CWindowObject*>(::GetWindowLongPtrW(window, offset));
  if (!self) self = Attach(window);
  // A window of this class that was made outside CreateChild has no object. It gets the default
  // window procedure, not the system class's.
  if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  // WM_NCDESTROY always reaches the system procedure first. Only after that does the object drop
  // the handle, so the destructor's DestroyWindow never gets a dead handle.
  if (message != WM_NCDESTROY && self->OnMessage(message, wParam, lParam, &result)) return result;
  result = self->CallSystemProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, offset, 0);
    self->window_ = nullptr;
  }
  return result;
}

LRESULT ReflectToChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam,
                       bool* reflected) {
  HWND child = NotifyingChild(parent, message, lParam);
  *reflected = child != nullptr;
  // For example, WM_COMMAND (0x0111) reaches the control as 0x2111, and the control's answer is
  // returned to the caller.
  return child ? ::SendMessageW(child, kReflectBase + message, wParam, lParam) : 0;
}

}  // namespace skin::window
