// The request log in its compressed and enciphered form: one "ZCL1" chunk
// per opening, Blowfish-CBC over a raw deflate stream that is flushed (but
// never finished) after every write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/blowfish_cbc.h"
#include "core/buffer.h"
#include "core/log/request_log.h"

typedef struct z_stream_s z_stream;

namespace core {

// The chunk header: magic and the chunk's length (0 while written).
const char kCypherLogMagic[4] = {'Z', 'C', 'L', '1'};
const uint32_t kCypherLogHeaderSize = 8;

class CCypherLog : public CLog {
 public:
  CCypherLog() = default;
  ~CCypherLog() override;

  bool Write(const void* bytes, uint32_t length) override;
  bool Close() override;
  // Opens the log; with a key, seals an unfinished chunk of an earlier run
  // (a file that is not a chunk file is rotated away) and starts a new one.
  // Without a key the log is plain.
  virtual bool OpenEnciphered(const char* path, const void* key, uint32_t keyLength,
                              uint32_t bufferSize);
  bool OpenEncipheredWide(const wchar_t* path, const void* key, uint32_t keyLength,
                          uint32_t bufferSize);
  bool IsEnciphered() const { return cipher_ != nullptr; }

 private:
  bool StartChunk(const void* key, uint32_t keyLength, uint32_t bufferSize);
  bool SealEarlierChunks();
  bool Pipe(const void* bytes, uint32_t length);
  bool Encipher(const uint8_t* bytes, uint32_t length);
  void FreeStreams();

  std::unique_ptr<CBlowfishCbc> cipher_;
  CBuffer outBuffer_;
  z_stream* zstream_ = nullptr;
  CBuffer deflateBuffer_;
};

// Turns the bytes of an enciphered request log back into the text written.
// Unsealed or damaged chunks give what could be read; false when a chunk
// could not be deciphered or inflated at all, with the reason in error.
bool DecodeCypherLog(const std::string& file, const std::string& key, std::string* text,
                     std::string* error);

}  // namespace core
