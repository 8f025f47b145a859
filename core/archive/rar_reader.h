// Reader of RAR archives in the RAR 2.9 format (the headers of RAR 1.5 to
// 4.x; stored files and the 1.5/2.0/2.9 compression, solid or not), read
// from an ISimpleReadStream without temporary files. The UnRAR library does
// the parsing and unpacking; this class feeds it the stream and checks what
// it reports. The archive is untrusted: sizes are checked, every entry's CRC
// is verified and the library's own exceptions stay inside.
//
// RAR 5 archives, encrypted archives and volumes of multi-volume sets are
// refused by RarOpen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/archive/simple_read_stream.h"
#include "core/buffer.h"

namespace core {

// Receives an entry's unpacked bytes in order, in blocks of at most the
// unpack window (4 MiB); false stops the extraction.
using RarSink = std::function<bool(const uint8_t* bytes, uint32_t length)>;

class CRarReader {
 public:
  // Largest entry the reader unpacks: a 32-bit process cannot hold much more
  // than this in one block next to the archive itself.
  static const uint32_t kMaxEntrySize = 0x40000000;

  CRarReader();
  ~CRarReader();
  CRarReader(const CRarReader&) = delete;
  CRarReader& operator=(const CRarReader&) = delete;

  // Takes the stream (also on failure; it is closed and deleted by RarClose
  // or the destructor). False for a null stream and for data that is not a
  // readable RAR 2.9 archive. On success entryCount is the number of entry
  // headers (files and folders) and RarNext starts at the first one.
  bool RarOpen(std::unique_ptr<ISimpleReadStream> stream);
  // Unpacks the next entry into currentData, its name into currentName.
  // Folders get a trailing backslash and no data. At the end of the archive:
  // true with currentName empty. False on a damaged header, a read or
  // unpacking error, a CRC mismatch or an entry the reader does not take
  // (encrypted, split, larger than kMaxEntrySize); after a failure every
  // further call fails.
  bool RarNext();

  // The same in two steps, for entries of any size: RarNextEntry reads the
  // next header (currentName, currentSize; currentData stays empty) and
  // RarExtract unpacks that entry's data into sink block by block. The CRC
  // is checked after the last block, so the sink has seen every byte before
  // a false result says they were wrong. An entry whose data was not
  // extracted is unpacked (and dropped) by the next RarNextEntry, as solid
  // archives can only be read in order. Folders extract to nothing.
  bool RarNextEntry();
  bool RarExtract(const RarSink& sink);

  // Calls RarNext until currentName equals name (case-sensitive); then
  // &currentData. Null at the end or on a failure. Only entries after the
  // current one are found, as solid archives are read in order.
  const core::CBuffer* RarFind(const std::string& name);
  // Forgets the archive; closes and deletes the stream.
  void RarClose();

  bool IsOpen() const { return impl_ != nullptr; }

  int32_t entryCount = 0;
  // Name of the entry last read, backslash-separated, in the ANSI code page
  // (see NarrowName in rar_reader.cpp); "" at the end.
  std::string currentName;
  // The same name as the archive holds it, before the code page conversion.
  std::wstring currentWideName;
  // The unpacked size the header declares; -1 when it states none.
  int64_t currentSize = 0;
  core::CBuffer currentData;

 private:
  class Impl;
  bool Fail();
  void ClearCurrent();

  std::unique_ptr<Impl> impl_;
  bool failed_ = false;
};

}  // namespace core
