// What the assistant's long walks over a folder tree need from the running
// command: whether the launcher cancelled it, and a count of items done.
#pragma once

namespace assistant {

class IWorkProgress {
 public:
  virtual ~IWorkProgress() = default;
  // True once the launcher sent the cancel word; walks stop at the next item.
  virtual bool Cancelled() const = 0;
  // One more item done.
  virtual void StepProgress() = 0;
};

}  // namespace assistant
