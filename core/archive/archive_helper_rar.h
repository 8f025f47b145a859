// The files of one RAR archive, unpacked into memory and kept for the whole
// process while anything holds a reference (singleton_ptr below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace core {

// A counted reference to the process's one T: the first reference makes it,
// every copy adds a reference, and the release of the last one deletes it.
// Making and releasing are thread-safe; using T is up to T.
template <class T>
class singleton_ptr {
 public:
  singleton_ptr() : object_(Acquire()) {}
  singleton_ptr(const singleton_ptr&) : object_(Acquire()) {}
  singleton_ptr& operator=(const singleton_ptr&) { return *this; }
  ~singleton_ptr() { Release(); }

  // Null only when making T failed.
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  struct Shared {
    std::mutex lock;
    T* object = nullptr;
    size_t references = 0;
  };
  static Shared& State() {
    static Shared state;
    return state;
  }
  static T* Acquire() {
    Shared& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.object) {
      s.object = new (std::nothrow) T();
      if (!s.object) return nullptr;
    }
    ++s.references;
    return s.object;
  }
  void Release() {
    if (!object_) return;
    Shared& s = State();
    T* last = nullptr;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (--s.references == 0) {
        last = s.object;
        s.object = nullptr;
      }
    }
    delete last;
    object_ = nullptr;
  }

  T* object_;
};

class CArchiveHelperRar {
 public:
  using Files = std::map<std::string, std::vector<uint8_t>>;

  // Replaces the files with those of the archive in bytes (copied). Folder
  // entries are not stored; a repeated name keeps its last data. False for
  // no bytes, data that is not a RAR archive, or an entry that fails to
  // read; the entries before the failure stay.
  bool Load(const void* bytes, size_t length);

  // The file stored under name after NormaliseName. On success the block
  // *bytes pointed to is freed with delete[] and *bytes gets a new copy from
  // new[] (the caller frees it with delete[]; at least one byte is allocated
  // for an empty file), *length its size. Pass null or an earlier block.
  // False, and nothing changed, when there is no such file.
  bool GetFile(const std::string& name, uint8_t** bytes, uint32_t* length) const;
  bool GetFile(const std::string& name, std::vector<uint8_t>& bytes) const;

  // Stores bytes under name as given (a file the archive did not bring,
  // such as one made at run time), replacing what was there.
  void Put(const std::string& name, std::vector<uint8_t> bytes) { files_[name] = std::move(bytes); }
  void Clear() { files_.clear(); }

  const Files& files() const { return files_; }

  // Names as stored: segments end at a backslash; ".." removes itself and
  // the segment before it (if any); leading backslashes are dropped. So
  // "\config.xml" and "folder\..\config.xml" both give "config.xml", and
  // "..\..\x" gives "x".
  static std::string NormaliseName(const std::string& name);

 private:
  Files files_;
};

}  // namespace core
