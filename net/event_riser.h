// Signals an event when the scope ends, on every path out of a handler.
#pragma once

#include <windows.h>

class CEventRiser {
 public:
  explicit CEventRiser(HANDLE event) : event_(event) {}
  virtual ~CEventRiser() {
    if (event_) ::SetEvent(event_);
  }
  CEventRiser(const CEventRiser&) = delete;
  CEventRiser& operator=(const CEventRiser&) = delete;

 private:
  HANDLE event_;
};
