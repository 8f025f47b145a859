// Objects that travel with posted window messages. The sender hands an
// object over with PostOwned and the receiver takes it back with TakeOwned;
// in between the object belongs to the CPostedObjects, so a message that is
// never handled (posting failed, the queue was thrown away, the receiving
// thread was terminated) cannot leak it: FreeAll or the destructor frees it.
// The message carries a token, never the object's address, so a stale
// message cannot take a newer object that happens to get the same address.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace core {

class CPostedObjects {
 public:
  CPostedObjects() = default;
  CPostedObjects(const CPostedObjects&) = delete;
  CPostedObjects& operator=(const CPostedObjects&) = delete;

  // Posts message to window with object's token as lParam (0 for no
  // object). False when posting fails, with the object freed and
  // GetLastError() from PostMessage; a null window is refused
  // (ERROR_INVALID_WINDOW_HANDLE), as PostMessage would post it to the
  // calling thread instead.
  template <class T>
  bool PostOwned(HWND window, UINT message, WPARAM wParam, std::unique_ptr<T> object) {
    if (!window) {
      ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    if (!object) return ::PostMessageW(window, message, wParam, 0) != FALSE;
    const LPARAM token = Keep(std::make_unique<Holder<T>>(std::move(object)));
    if (::PostMessageW(window, message, wParam, token)) return true;
    const DWORD error = ::GetLastError();
    Take(token);
    ::SetLastError(error);
    return false;
  }

  // The object a message carried, now the caller's. Null for token 0, for a
  // token whose object was freed already, and for an object of another
  // type (which is freed).
  template <class T>
  std::unique_ptr<T> TakeOwned(LPARAM token) {
    std::unique_ptr<IHolder> held = Take(token);
    auto* typed = dynamic_cast<Holder<T>*>(held.get());
    return typed ? std::move(typed->object) : nullptr;
  }

  // Frees every object whose message was not handled; returns how many.
  size_t FreeAll();
  // How many objects wait for their message to be handled.
  size_t Count() const;

 private:
  struct IHolder {
    virtual ~IHolder() = default;
  };
  template <class T>
  struct Holder : IHolder {
    explicit Holder(std::unique_ptr<T> owned) : object(std::move(owned)) {}
    std::unique_ptr<T> object;
  };

  LPARAM Keep(std::unique_ptr<IHolder> holder);
  std::unique_ptr<IHolder> Take(LPARAM token);

  mutable std::mutex lock_;
  std::map<LPARAM, std::unique_ptr<IHolder>> objects_;  // guarded by lock_
  LPARAM lastToken_ = 0;                                // guarded by lock_
};

}  // namespace core
