/*
 * Writes log text as a raw deflate stream enciphered with Blowfish-CBC, in chunks that each start
 * with an 8-byte header holding the magic and the chunk length. Opening with a key first walks the
 * chunks already in the file: it writes the real length into an unfinished chunk's header, or
 * rotates the file aside if it is not a chunk file. It then appends a fresh header with length 0.
 * Write sends text through Pipe, which deflates it into deflateBuffer_, then through Encipher,
 * which ciphers it via outBuffer_ to the file. Close adds the cipher's last output but never
 * updates the header, so the next opening seals it. DecodeCypherLog walks the same headers in
 * reverse: it deciphers each chunk, strips the padding and inflates the result.
 */
#include "core/log/cypher_log.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace core {
namespace {

const uint32_t kBlock = kBlowfishBlock;
// Floor for both buffer sizes; Encipher feeds outBuffer_ pieces one block smaller than its
// capacity.
const uint32_t kSmallestBuffer = 64;

// Little-endian 32-bit read, used for the chunk length at header offset 4.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The block padding at the end of a deciphered chunk, 0 when it has none.
// Every write ends with a sync flush (00 00 FF FF), so a closed chunk is that
// marker (or nothing at all) followed by the padding. A chunk of a process
// that died ends wherever its last whole cipher block did; bytes that merely
// look like padding there are text and stay.
size_t PaddingLength(const std::vector<uint8_t>& plain) {
  if (plain.empty()) return 0;
  const uint8_t pad = plain.back();
  // The pad byte must be a count from 1 to one block that fits in the text, and every byte it
  // covers must equal it.
  if (pad < 1 || pad > kBlock || pad > plain.size()) return 0;
  for (size_t i = 1; i <= pad; ++i)
    if (plain[plain.size() - i] != pad) return 0;
  const size_t rest = plain.size() - pad;
  static const uint8_t kSyncMarker[4] = {0x00, 0x00, 0xFF, 0xFF};
  // For example, a tail of 00 00 FF FF 03 03 03 gives 3; the same 03 03 03 after other bytes gives
  // 0.
  if (rest == 0 || (rest >= 4 && std::memcmp(&plain[rest - 4], kSyncMarker, 4) == 0)) return pad;
  return 0;
}

}  // namespace

// Finishes the open chunk before the base destructor drops the handle.
CCypherLog::~CCypherLog() { CCypherLog::Close(); }

void CCypherLog::FreeStreams() {
  if (zstream_) {
    // deflateEnd only ever sees an initialised stream, because StartChunk deletes a stream that
    // failed to initialise before it calls here.
    deflateEnd(zstream_);
    delete zstream_;
    zstream_ = nullptr;
  }
  cipher_.reset();
  outBuffer_.Free();
  deflateBuffer_.Free();
}

bool CCypherLog::Close() {
  if (cipher_ && IsOpen()) {
    // Finish writes the cipher's closing output into outBuffer_, which must hold at least one
    // block; the header's length stays 0.
    if (outBuffer_.Capacity() >= kBlock)
      WriteFile(outBuffer_.Data(), cipher_->Finish(outBuffer_.Data()));
  }
  FreeStreams();
  return CLog::Close();
}

bool CCypherLog::OpenEnciphered(const char* path, const void* key, uint32_t keyLength,
                                uint32_t bufferSize) {
  if (!OpenNarrow(path)) return false;
  // Without a key cipher_ stays null and Write falls through to the plain CLog::Write.
  if (!key || !keyLength) return true;
  return StartChunk(key, keyLength, bufferSize);
}

bool CCypherLog::OpenEncipheredWide(const wchar_t* path, const void* key, uint32_t keyLength,
                                    uint32_t bufferSize) {
  if (!OpenWide(path)) return false;
  if (!key || !keyLength) return true;
  return StartChunk(key, keyLength, bufferSize);
}

// Leaves the file positioned at its end after the last whole chunk.
bool CCypherLog::SealEarlierChunks() {
  LARGE_INTEGER size = {};
  if (!::GetFileSizeEx(Handle(), &size)) return false;
  uint64_t offset = 0;
  const uint64_t end = static_cast<uint64_t>(size.QuadPart);
  // Hops from header to header by their lengths. An empty file skips the loop and the new chunk
  // starts at offset 0.
  while (offset < end) {
    uint8_t header[kCypherLogHeaderSize] = {};
    DWORD got = 0;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    const bool read = ::SetFilePointerEx(Handle(), at, nullptr, FILE_BEGIN) &&
                      ::ReadFile(Handle(), header, sizeof header, &got, nullptr);
    const uint32_t length = Le32(header + 4);
    const bool chunk = read && got == sizeof header &&
                       std::memcmp(header, kCypherLogMagic, sizeof kCypherLogMagic) == 0;
    // Only the first length-0 header is sealed. For example, in a 300-byte file with a 120-byte
    // first chunk, the header at offset 120 gets length 180.
    if (chunk && length == 0) {
      // The unfinished chunk of an earlier run ends at the end of the file.
      const uint64_t sealed = end - offset;
      // The length field holds only 32 bits.
      if (sealed > UINT32_MAX) return false;
      const uint8_t bytes[4] = {static_cast<uint8_t>(sealed), static_cast<uint8_t>(sealed >> 8),
                                static_cast<uint8_t>(sealed >> 16),
                                static_cast<uint8_t>(sealed >> 24)};
      at.QuadPart += 4;
      if (!::SetFilePointerEx(Handle(), at, nullptr, FILE_BEGIN) || !WriteFile(bytes, 4))
        return false;
      offset = end;
      break;
    }
    // A header of fewer than 8 bytes, a wrong magic, a length below the header size, or a length
    // past the end all count as damage.
    if (!chunk || length < kCypherLogHeaderSize || length > end - offset) {
      // Not a chunk file (or a damaged one): set it aside and start afresh.
      if (!Rotate()) return false;
      // Rotate leaves a new empty file open at the same path.
      offset = 0;
      break;
    }
    offset += length;
  }
  LARGE_INTEGER zero = {};
  // The new chunk header is appended at the end.
  return ::SetFilePointerEx(Handle(), zero, nullptr, FILE_END) != FALSE;
}

bool CCypherLog::StartChunk(const void* key, uint32_t keyLength, uint32_t bufferSize) {
  uint8_t header[kCypherLogHeaderSize] = {};
  std::memcpy(header, kCypherLogMagic, sizeof kCypherLogMagic);
  // On failure the log is closed, and the failing call's error code, or a write fault when none
  // was set, is kept for the caller.
  if (!SealEarlierChunks() || !WriteFile(header, sizeof header)) {
    const DWORD error = ::GetLastError();
    CLog::Close();
    ::SetLastError(error ? error : ERROR_WRITE_FAULT);
    return false;
  }
  if (bufferSize < kSmallestBuffer) bufferSize = kSmallestBuffer;
  cipher_.reset(new CBlowfishCbc());
  zstream_ = new z_stream();
  const bool ok = cipher_->Start(key, keyLength, true) && outBuffer_.Reserve(bufferSize) &&
                  deflateBuffer_.Reserve(bufferSize) &&
                  deflateInit2(zstream_, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) == Z_OK;
  if (ok) return true;
  // Reached also when an earlier step failed and deflateInit2 never ran.
  delete zstream_;  // never initialised
  zstream_ = nullptr;
  FreeStreams();
  CLog::Close();
  ::SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

bool CCypherLog::Encipher(const uint8_t* bytes, uint32_t length) {
  // Leaves one block of headroom in outBuffer_ for bytes Update may add beyond the n given.
  const uint32_t piece = outBuffer_.Capacity() - kBlock;
  while (length) {
    const uint32_t n = length < piece ? length : piece;
    const uint32_t produced = cipher_->Update(bytes, n, outBuffer_.Data());
    if (produced > 0 && !WriteFile(outBuffer_.Data(), produced)) return false;
    outBuffer_.Clear();
    bytes += n;
    length -= n;
  }
  return true;
}

bool CCypherLog::Pipe(const void* bytes, uint32_t length) {
  zstream_->next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
  zstream_->avail_in = length;
  int result;
  do {
    zstream_->next_out = deflateBuffer_.Data();
    zstream_->avail_out = deflateBuffer_.Capacity();
    // The sync flush makes each write decodable without finishing the stream, and ends the output
    // with the 00 00 FF FF marker that PaddingLength looks for.
    result = deflate(zstream_, Z_SYNC_FLUSH);
    // Z_BUF_ERROR only means no progress was possible and is not treated as failure.
    if (result != Z_OK && result != Z_BUF_ERROR) return false;
    const uint32_t produced = deflateBuffer_.Capacity() - zstream_->avail_out;
    if (!Encipher(deflateBuffer_.Data(), produced)) return false;
    deflateBuffer_.Clear();
    // A full output buffer may leave flushed bytes behind: go round again.
  } while (result == Z_OK && (zstream_->avail_in || !zstream_->avail_out));
  return true;
}

bool CCypherLog::Write(const void* bytes, uint32_t length) {
  if (!cipher_) return CLog::Write(bytes, length);
  if (!IsOpen() || (!bytes && length)) return false;
  if (!length) return true;
  // A write longer than maxBlock_ is cut to maxBlock_ bytes.
  const bool cut = maxBlock_ && maxBlock_ < length;
  if (!Pipe(bytes, cut ? maxBlock_ : length)) return false;
  // The marker is piped only when maxBlock_ is at least its 25 bytes; with maxBlock_ 10, a 50-byte
  // write keeps 10 bytes and gets no marker.
  if (cut && maxBlock_ >= kTooLargeLength) return Pipe(kTooLarge, kTooLargeLength);
  return true;
}

bool DecodeCypherLog(const std::string& file, const std::string& key, std::string* text,
                     std::string* error) {
  text->clear();
  error->clear();
  const uint8_t* data = reinterpret_cast<const uint8_t*>(file.data());
  const uint64_t size = file.size();
  uint64_t offset = 0;
  // Chunks are numbered from 1 for the error messages; text already decoded stays in text when a
  // later chunk fails.
  for (int number = 1; offset < size; ++number) {
    const std::string where = "chunk " + std::to_string(number) + " at offset " +
                              std::to_string(offset) + ": ";
    if (size - offset < kCypherLogHeaderSize ||
        std::memcmp(data + offset, kCypherLogMagic, sizeof kCypherLogMagic) != 0) {
      *error = where + "not a chunk header";
      return false;
    }
    const uint32_t length = Le32(data + offset + 4);
    // Length 0 marks an unsealed chunk that runs to the end of the file.
    const uint64_t end = length ? offset + length : size;
    if ((length && length < kCypherLogHeaderSize) || end > size) {
      *error = where + "its length runs past the file";
      return false;
    }
    // Each chunk was written by its own cipher, so each one gets a fresh decipher.
    CBlowfishCbc cipher;
    if (!cipher.Start(key.data(), static_cast<uint32_t>(key.size()), false)) {
      *error = "the key cannot be used for Blowfish";
      return false;
    }
    const uint8_t* in = data + offset + kCypherLogHeaderSize;
    // The ciphertext is rounded down to whole blocks, dropping a torn last block.
    const uint32_t inLength =
        static_cast<uint32_t>((end - offset - kCypherLogHeaderSize) / kBlock * kBlock);
    // Sized one block beyond the input for Update's output.
    std::vector<uint8_t> plain(static_cast<size_t>(inLength) + kBlock);
    // The padding is taken off by hand: a chunk of a process that never
    // closed its log has none, and its last block is still text.
    plain.resize(cipher.Update(in, inLength, plain.data()));
    plain.resize(plain.size() - PaddingLength(plain));

    // Each chunk holds its own deflate stream, so inflate restarts per chunk.
    z_stream z = {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
      *error = "inflate cannot start";
      return false;
    }
    z.next_in = plain.data();
    z.avail_in = static_cast<uInt>(plain.size());
    int result = Z_OK;
    unsigned char out[16384];
    while ((z.avail_in || !z.avail_out) && result == Z_OK) {
      z.next_out = out;
      z.avail_out = sizeof out;
      result = inflate(&z, Z_SYNC_FLUSH);
      text->append(reinterpret_cast<char*>(out), sizeof out - z.avail_out);
    }
    inflateEnd(&z);
    // Z_BUF_ERROR is expected, because the stream ends at a flush and is never finished.
    if (result != Z_OK && result != Z_BUF_ERROR && result != Z_STREAM_END) {
      *error = where + "the compressed text is damaged (wrong key?)";
      return false;
    }
    offset = end;
  }
  return true;
}

}  // namespace core
