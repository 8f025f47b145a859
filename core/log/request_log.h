// The request log of the network layer: blocks of text opened by a header
// line that carries a time stamp with the server's clock.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/handle.h"

namespace core {

// The stamp of header lines: local time shifted by the server's clock offset.
class CLogClock {
 public:
  // offsetMs: server time minus local time; biasSeconds: the zone bias of
  // the server (UTC = local + bias), named in the stamp.
  void Set(int64_t offsetMs, int32_t biasSeconds);
  // The stamp for nowMs (milliseconds since 1970-01-01 UTC).
  const std::string& Stamp(int64_t nowMs);
  const std::string& Zone() const { return zone_; }

 private:
  std::string text_;
  std::string zone_;
  int64_t lastMs_ = INT64_MIN;
  int64_t offsetMs_ = 0;
};

// Milliseconds since 1970-01-01 UTC.
int64_t UnixTimeMs();

class CLog {
 public:
  CLog();
  virtual ~CLog();
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  virtual bool Write(const void* bytes, uint32_t length);
  // Moves a non-empty file aside as "<path>.NNN" and starts an empty one.
  virtual bool Rotate();
  // The narrow path is in the ANSI code page.
  virtual bool OpenNarrow(const char* path);
  virtual bool OpenWide(const wchar_t* path);
  virtual bool Close();

  bool IsOpen() const { return handle_.IsValid(); }
  void SetClock(int64_t offsetMs, int32_t biasSeconds);
  bool WriteHeader(const char* text);
  bool WriteNumber(int value);
  bool EndBlock();

  void SetMaxBlock(uint32_t maxBlock) { maxBlock_ = maxBlock; }
  void SetFlushAtBlockEnd(bool flush) { flushAtBlockEnd_ = flush; }
  void SetLineWidth(uint32_t width);
  void SetBlankLinesAtBlockEnd(uint32_t count) { blankLinesAtBlockEnd_ = count; }
  const std::wstring& Path() const { return widePath_; }
  const std::string& Folder() const { return folder_; }

  // Appended to a write cut at the block limit.
  static const char kTooLarge[];
  static const uint32_t kTooLargeLength = 25;

 protected:
  // Writes all bytes at the file's position.
  bool WriteFile(const void* bytes, uint32_t length);
  // Opens widePath_ for reading and writing at its end.
  bool OpenFile();
  HANDLE Handle() const { return handle_.Get(); }

  // Milliseconds for the next stamp; tests replace it.
  virtual int64_t Now() { return UnixTimeMs(); }

  uint32_t maxBlock_ = 0;

 private:
  bool Open(const std::wstring& path);

  CScopedFileHandle handle_;
  std::wstring widePath_;
  std::string folder_;
  std::string path_;
  bool flushAtBlockEnd_ = true;
  char fillChar_ = '=';
  uint32_t lineWidth_ = 90;
  std::string fillLine_;
  uint32_t blankLinesAtBlockEnd_ = 1;
  std::unique_ptr<CLogClock> clock_;
};

}  // namespace core
