// Objects that travel with posted window messages. The sender hands an
// object over with PostOwned and the receiver takes it back with TakeOwned;
// in between the object belongs to the CPostedObjects, so a message that is
// never handled (posting failed, the queue was thrown away, the receiving
// window went) cannot leak it: FreeAll or the destructor frees it.
// The message carries a token, never the object's address, so a stale
// message cannot take a newer object that happens to get the same address.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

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
    return Post(window, message, std::move(object),
                [wParam](LPARAM token) { return std::make_pair(wParam, token); });
  }
  // The same with the token as wParam, so that lParam carries a code that
  // a receiver can read without taking the object (a stage, a result).
  template <class T>
  bool PostOwnedWithCode(HWND window, UINT message, LPARAM code, std::unique_ptr<T> object) {
    return Post(window, message, std::move(object), [code](LPARAM token) {
      return std::make_pair(static_cast<WPARAM>(token), code);
    });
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

  // Keeps object under a new token and posts the (wParam, lParam) that
  // params makes of it.
  template <class T, class Params>
  bool Post(HWND window, UINT message, std::unique_ptr<T> object, Params params) {
    if (!window) {
      ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    const LPARAM token = object ? Keep(std::make_unique<Holder<T>>(std::move(object))) : 0;
    const std::pair<WPARAM, LPARAM> posted = params(token);
    if (::PostMessageW(window, message, posted.first, posted.second)) return true;
    const DWORD error = ::GetLastError();
    Take(token);
    ::SetLastError(error);
    return false;
  }
  LPARAM Keep(std::unique_ptr<IHolder> holder);
  std::unique_ptr<IHolder> Take(LPARAM token);

  mutable std::mutex lock_;
  std::map<LPARAM, std::unique_ptr<IHolder>> objects_;  // guarded by lock_
  LPARAM lastToken_ = 0;                                // guarded by lock_
};

}  // namespace core
