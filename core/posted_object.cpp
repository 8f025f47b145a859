#include "core/posted_object.h"

#include <limits>

namespace core {

LPARAM CPostedObjects::Keep(std::unique_ptr<IHolder> holder) {
  std::lock_guard<std::mutex> guard(lock_);
  // Token 0 means "no object"; a wrapped counter skips it and any token
  // still in flight.
  do lastToken_ = lastToken_ == std::numeric_limits<LPARAM>::max() ? 1 : lastToken_ + 1;
  while (objects_.count(lastToken_));
  objects_[lastToken_] = std::move(holder);
  return lastToken_;
}

std::unique_ptr<CPostedObjects::IHolder> CPostedObjects::Take(LPARAM token) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = objects_.find(token);
  if (found == objects_.end()) return nullptr;
  std::unique_ptr<IHolder> held = std::move(found->second);
  objects_.erase(found);
  return held;
}

size_t CPostedObjects::FreeAll() {
  std::map<LPARAM, std::unique_ptr<IHolder>> unhandled;
  {
    std::lock_guard<std::mutex> guard(lock_);
    unhandled.swap(objects_);
  }
  // Freed outside the lock: a destructor may post again.
  return unhandled.size();
}

size_t CPostedObjects::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return objects_.size();
}

}  // namespace core
