// ZIP64 archives of stored entries written byte by byte, the way Python's
// zipfile and Info-ZIP lay them out: every size and offset of the classic
// records saturated, the values in zip64 extra fields (local: both sizes;
// central: sizes and offset), a zip64 end record and its locator. An entry
// may be a run of zero bytes of any length, kept as a hole: written to a
// file it costs no disk space, so packs of several GiB are made in a
// moment.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/file.h"

namespace test {

struct Zip64Entry {
  std::string name;
  std::string bytes;       // the data, or
  uint64_t zeroBytes = 0;  // this many zero bytes when bytes is empty
};

// Where the parts a damage test aims at begin.
struct Zip64Layout {
  std::vector<uint64_t> localHeaders;
  std::vector<uint64_t> centralHeaders;
  uint64_t zip64End = 0;
  uint64_t locator = 0;
  uint64_t end = 0;
};

// The archive as pieces: bytes, and runs of zeros kept as holes.
class CZip64Builder {
 public:
  explicit CZip64Builder(const std::vector<Zip64Entry>& entries) {
    std::string central;
    for (const Zip64Entry& e : entries) {
      const uint64_t size = e.bytes.empty() ? e.zeroBytes : e.bytes.size();
      const uint32_t crc = e.bytes.empty() ? ZerosCrc(e.zeroBytes)
                                           : Crc32Update(e.bytes.data(), e.bytes.size(), 0);
      const uint64_t offset = size_;
      layout.localHeaders.push_back(offset);
      std::string local = Header(0x04034B50, false, e.name, crc, 20);
      Put16(local, 1);
      Put16(local, 16);
      Put64(local, size);
      Put64(local, size);
      Bytes(local);
      if (e.bytes.empty()) {
        Hole(size);
      } else {
        Bytes(e.bytes);
      }
      layout.centralHeaders.push_back(central.size());
      std::string record = Header(0x02014B50, true, e.name, crc, 28);
      Put16(record, 1);
      Put16(record, 24);
      Put64(record, size);
      Put64(record, size);
      Put64(record, offset);
      central += record;
    }
    const uint64_t directory = size_;
    for (uint64_t& at : layout.centralHeaders) at += directory;
    Bytes(central);
    layout.zip64End = size_;
    std::string tail;
    Put32(tail, 0x06064B50);
    Put64(tail, 44);
    Put16(tail, 45);
    Put16(tail, 45);
    Put32(tail, 0);
    Put32(tail, 0);
    Put64(tail, entries.size());
    Put64(tail, entries.size());
    Put64(tail, central.size());
    Put64(tail, directory);
    layout.locator = layout.zip64End + tail.size();
    Put32(tail, 0x07064B50);
    Put32(tail, 0);
    Put64(tail, layout.zip64End);
    Put32(tail, 1);
    layout.end = layout.zip64End + tail.size();
    Put32(tail, 0x06054B50);
    Put32(tail, 0);
    Put16(tail, 0xFFFF);
    Put16(tail, 0xFFFF);
    Put32(tail, 0xFFFFFFFF);
    Put32(tail, 0xFFFFFFFF);
    Put16(tail, 0);
    Bytes(tail);
  }

  uint64_t Size() const { return size_; }

  // The whole archive in memory (holes as zeros).
  std::string Bytes() const {
    std::string all;
    for (const Piece& p : pieces_) all += p.bytes.empty() ? std::string(p.hole, '\0') : p.bytes;
    return all;
  }

  // Writes the archive to path, holes as holes; false on a failed write.
  bool WriteTo(const std::wstring& path) const {
    core::CFileT<wchar_t> file = core::OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file.IsOpen()) return false;
    for (const Piece& p : pieces_) {
      LARGE_INTEGER skip;
      skip.QuadPart = static_cast<LONGLONG>(p.hole);
      if (!p.bytes.empty() ? !core::WriteAll(file.Get(), p.bytes.data(),
                                             static_cast<uint32_t>(p.bytes.size()))
                           : !SetFilePointerEx(file.Get(), skip, nullptr, FILE_CURRENT))
        return false;
    }
    return SetEndOfFile(file.Get()) != FALSE;
  }

  // The CRC-32 of count zero bytes.
  static uint32_t ZerosCrc(uint64_t count) {
    const std::vector<char> zeros(1 << 20, '\0');
    uint32_t crc = 0;
    for (uint64_t left = count; left;) {
      const size_t n = left < zeros.size() ? static_cast<size_t>(left) : zeros.size();
      crc = Crc32Update(zeros.data(), n, crc);
      left -= n;
    }
    return crc;
  }

  Zip64Layout layout;

 private:
  struct Piece {
    std::string bytes;
    uint64_t hole = 0;
  };

  static void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  static void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
  }
  static void Put64(std::string& s, uint64_t v) {
    Put32(s, static_cast<uint32_t>(v));
    Put32(s, static_cast<uint32_t>(v >> 32));
  }

  // The fields local and central headers share, sizes saturated; central
  // records also carry the fields up to the saturated offset.
  static std::string Header(uint32_t signature, bool central, const std::string& name,
                            uint32_t crc, uint16_t extraLength) {
    std::string h;
    Put32(h, signature);
    if (central) Put16(h, 45);
    Put16(h, 45);
    Put16(h, 0);       // flags
    Put16(h, 0);       // stored
    Put16(h, 0);       // time
    Put16(h, 0x21);    // 1980-01-01
    Put32(h, crc);
    Put32(h, 0xFFFFFFFF);
    Put32(h, 0xFFFFFFFF);
    Put16(h, static_cast<uint32_t>(name.size()));
    Put16(h, extraLength);
    if (central) {
      Put16(h, 0);  // comment
      Put16(h, 0);  // disk
      Put16(h, 0);  // internal attributes
      Put32(h, 0);  // external attributes
      Put32(h, 0xFFFFFFFF);
    }
    return h + name;
  }

  void Bytes(const std::string& bytes) {
    pieces_.push_back({bytes, 0});
    size_ += bytes.size();
  }
  void Hole(uint64_t length) {
    pieces_.push_back({std::string(), length});
    size_ += length;
  }

  std::vector<Piece> pieces_;
  uint64_t size_ = 0;
};

}  // namespace test
