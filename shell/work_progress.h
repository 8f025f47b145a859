// What a long walk over a folder tree needs from the work that runs it (the
// assistant's command, the launcher's portable uninstaller): whether the
// work was cancelled, and a count of items done.
#pragma once

namespace shell {

class IWorkProgress {
 public:
  virtual ~IWorkProgress() = default;
  // True once the work was cancelled; walks stop at the next item.
  virtual bool Cancelled() const = 0;
  // One more item done.
  virtual void StepProgress() = 0;
};

}  // namespace shell
