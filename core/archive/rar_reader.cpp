#include "core/archive/rar_reader.h"

// The UnRAR headers set their own Windows version and include <windows.h>
// themselves; they must see neither the build's values nor an earlier
// <windows.h>, so the library's classes have the layout it was built with.
#undef WINVER
#undef _WIN32_WINNT
#undef WIN32_LEAN_AND_MEAN
#include "unrar/rar.hpp"

#include <comutil.h>

#include <cstdint>
#include <new>
#include <utility>

#include "core/text.h"

// How the library is driven. Its DLL interface opens archives by file name
// only, so this follows dll.cpp and extract.cpp (CmdExtract::
// ExtractCurrentFile, test mode) directly on the library's classes:
//  - CStreamArchive is an Archive whose virtual file access (Open, Close,
//    Read, Seek, Tell, IsOpened) goes to the ISimpleReadStream;
//  - RarOpen: IsArchive (finds the marker block, also behind an SFX stub, and
//    reads the main header), then one pass of SearchBlock(HEAD_FILE) to count
//    the entries, then back to the first header;
//  - RarNextEntry: SearchBlock(HEAD_FILE) and the checks of the header;
//  - RarExtract: seek to the packed data, ComprDataIO set up as
//    ExtractCurrentFile does it (SetFiles, SetPackedSizeToRead, hash init,
//    test mode: nothing is written to a file), then a stored copy loop or
//    Unpack::Init/DoUnpack; the library hands every unpacked block (at most
//    one window) to the UCM_PROCESSDATA callback, which passes it on to the
//    caller's sink; finally the CRC check with UnpHash.Cmp;
//  - RarNext: both, with a sink that appends to currentData.
// The library reports failures by throwing RAR_EXIT codes (and
// std::bad_alloc); they are caught in RarOpen and RarNext.

namespace core {

namespace {

// RAR 2.9 dictionaries are at most 4 MiB; one window of that size serves
// every entry, also across a solid stream.
const size_t kWindowSize = 0x400000;
// RarNext's buffer starts with at most this much and doubles as data
// arrives, so a header declaring a huge size costs nothing up front.
const uint32_t kInitialReserve = 0x100000;
const size_t kCopyBlock = 0x10000;
// Entries are written with 32-bit sizes: larger ones are refused.
const int64 kMaxStreamedSize = UINT32_MAX;

// The archive's file access, served by the stream. Positions past the end
// behave as with a file: seeking there works, reading gives nothing.
class CStreamArchive : public Archive {
 public:
  CStreamArchive(CommandData* cmd, ISimpleReadStream* stream) : Archive(cmd), stream_(stream) {
    if (stream_->Seek(0, kSeekEnd)) size_ = stream_->Tell();
    if (size_ < 0) size_ = 0;
    stream_->Seek(0, kSeekBegin);
#ifdef USE_QOPEN
    // Quick open reads through File's own functions, past these overrides.
    SetProhibitQOpen(true);
#endif
  }

  bool Open(const wchar*, uint) override { return false; }
  bool Close() override {
    closed_ = true;
    return true;
  }
  bool IsOpened() override { return !closed_; }
  int64 Tell() override { return position_; }

  void Seek(int64 offset, int method) override {
    int64 base = method == SEEK_CUR ? position_ : method == SEEK_END ? size_ : 0;
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return;
    position_ = base + offset;
  }

  // Bytes actually read (the stream zero-fills short reads, so they are
  // measured with Tell); 0 at or past the end and on a stream failure.
  int Read(void* data, size_t size) override {
    if (closed_ || !data || size == 0 || position_ >= size_) return 0;
    int64 left = size_ - position_;
    int32_t want = static_cast<int32_t>(static_cast<int64>(size) < left ? size : left);
    if (!stream_->Seek(static_cast<int32_t>(position_), kSeekBegin)) return Broken();
    int32_t before = stream_->Tell();
    if (!stream_->Read(data, want)) return Broken();
    int32_t got = stream_->Tell() - before;
    if (got < 0 || got > want) return Broken();
    position_ += got;
    return got;
  }

  int64 Size() const { return size_; }
  bool StreamFailed() const { return streamFailed_; }

 private:
  int Broken() {
    streamFailed_ = true;
    return 0;
  }

  ISimpleReadStream* stream_;
  int64 size_ = 0;
  int64 position_ = 0;
  bool closed_ = false;
  bool streamFailed_ = false;
};

// The entry's name as the rest of the launcher holds names: UTF-8.
// The archive stores OEM or Unicode names and the library has already turned
// both into UTF-16. The ANSI code page (what OemToCharA would give) cannot
// hold most non-ASCII names ("Привет" becomes "??????" on a Western system,
// and different names collide), depends on the player's locale, and in the
// East Asian code pages a trailing byte can be 0x5C, a backslash, which
// would split segments wrongly in the name checks. UTF-8 keeps every name,
// is the same everywhere, never has a backslash inside a character, and is
// what tinyxml2 gives for the names in the update manifests.
std::string NarrowName(const std::wstring& wide) { return core::WideToUtf8(wide); }

bool KnownMethod(const FileHeader& header) {
  if (header.Method > 5) return false;
  if (header.Method == 0) return true;
  uint v = header.UnpVer;
  return (v >= 13 && v <= 15) || v == 20 || v == 26 || v == 29;
}

}  // namespace

class CRarReader::Impl {
 public:
  enum Step { kEntry, kEnd, kFailed };

  explicit Impl(std::unique_ptr<ISimpleReadStream> stream)
      : stream_(std::move(stream)),
        cmd_(new CommandData),
        arc_(new CStreamArchive(cmd_.get(), stream_.get())),
        io_(new ComprDataIO) {}

  ~Impl() {
    unpack_.reset();
    io_.reset();
    arc_.reset();
    cmd_.reset();
    if (stream_) stream_->Close();
  }

  bool Open(int32_t& entryCount) {
    ErrHandler.Clean();
    cmd_->DllOpMode = RAR_TEST;  // not RAR_SKIP: unpacked data reaches the callback
    cmd_->Test = true;
    cmd_->Threads = 1;
    cmd_->QOpenMode = QOPEN_NONE;
    // No callback yet: IsArchive then opens "silently" and asks for no
    // password; encrypted archives are refused below instead.
    cmd_->Callback = nullptr;
    if (!arc_->IsArchive(false)) return false;
    if (arc_->Format != RARFMT15 || arc_->Encrypted || arc_->Volume || arc_->BrokenHeader)
      return false;
    int64 first = arc_->Tell();
    int32_t count = 0;
    while (arc_->SearchBlock(HEAD_FILE) != 0 && count < INT32_MAX) {
      ++count;
      arc_->SeekToNext();
    }
    // A damaged header found while counting fails RarNext when it gets
    // there, not for the entries before it.
    arc_->BrokenHeader = false;
    arc_->Seek(first, SEEK_SET);
    entryCount = count;
    cmd_->Callback = &Impl::OnLibraryMessage;
    cmd_->UserData = reinterpret_cast<LPARAM>(this);
    return true;
  }

  // Reads the next file header; the data of an entry not yet extracted is
  // unpacked and dropped first.
  Step Header(std::wstring& name, int64_t& size) {
    if (state_ == kFileData && !Extract(nullptr)) return kFailed;
    state_ = kNothing;
    if (atEnd_) return kEnd;
    if (arc_->SearchBlock(HEAD_FILE) == 0) {
      if (arc_->BrokenHeader || arc_->StreamFailed()) return kFailed;
      // Archives of RAR 2.x may lack the end block; then the headers must
      // end exactly at the end of the data.
      if (arc_->GetHeaderType() != HEAD_ENDARC && arc_->CurBlockPos < arc_->Size())
        return kFailed;
      atEnd_ = true;
      return kEnd;
    }
    FileHeader& header = arc_->FileHead;
    if (arc_->BrokenHeader || header.Encrypted || header.SplitBefore || header.SplitAfter)
      return kFailed;
    name.assign(header.FileName);
    if (header.Dir) {
      if (name.empty() || name.back() != L'\\') name += L'\\';
      arc_->SeekToNext();
      size = 0;
      state_ = kFolder;
      return kEntry;
    }
    if (header.PackSize < 0 || header.UnpSize < 0 || !KnownMethod(header) ||
        header.FileHash.Type != HASH_CRC32)
      return kFailed;
    if (!header.UnknownUnpSize && header.UnpSize > kMaxStreamedSize) return kFailed;
    dataStart_ = arc_->NextBlockPos - header.PackSize;
    if (dataStart_ < arc_->CurBlockPos || arc_->NextBlockPos > arc_->Size()) return kFailed;
    size = header.UnknownUnpSize ? -1 : header.UnpSize;
    state_ = kFileData;
    return kEntry;
  }

  // Unpacks the data of the entry Header found into sink (null: dropped).
  bool Extract(const RarSink* sink) {
    if (state_ == kFolder) return true;
    if (state_ != kFileData) return false;
    state_ = kNothing;
    FileHeader& header = arc_->FileHead;
    arc_->Seek(dataStart_, SEEK_SET);
    io_->UnpVolume = false;
    io_->NextVolumeMissing = false;
    io_->CurUnpRead = 0;
    io_->CurUnpWrite = 0;
    io_->UnpHash.Init(header.FileHash.Type, 1);
    io_->PackedDataHash.Init(header.FileHash.Type, 1);
    io_->SetPackedSizeToRead(header.PackSize);
    io_->SetFiles(arc_.get(), nullptr);
    io_->SetTestMode(true);
    io_->SetSkipUnpCRC(false);
    io_->SetEncryption(false, CRYPT_NONE, nullptr, nullptr, nullptr, 0, nullptr, nullptr);

    sink_ = sink;
    extracting_ = true;
    limit_ = header.UnknownUnpSize ? kMaxStreamedSize : header.UnpSize;
    delivered_ = 0;
    overflow_ = false;
    bool firstOfSolid = filesUnpacked_ == 0;
    ++filesUnpacked_;
    // The sink's refusal and the library's errors leave by exceptions:
    // extracting_ and sink_ are reset on every path.
    struct Reset {
      Impl* self;
      ~Reset() {
        self->sink_ = nullptr;
        self->extracting_ = false;
      }
    } reset{this};
    if (header.Method == 0) {
      Unstore(header.UnknownUnpSize ? limit_ : header.UnpSize);
    } else {
      if (!unpack_) unpack_.reset(new Unpack(io_.get()));
      unpack_->Init(kWindowSize, header.Solid);
      unpack_->SetDestSize(header.UnpSize);
      if (header.UnpVer <= 15)
        unpack_->DoUnpack(15, !firstOfSolid && arc_->Solid);
      else
        unpack_->DoUnpack(header.UnpVer, header.Solid);
    }
    arc_->SeekToNext();

    if (overflow_ || arc_->StreamFailed()) return false;
    if (io_->CurUnpWrite != delivered_) return false;
    if (!header.UnknownUnpSize && io_->CurUnpWrite != header.UnpSize) return false;
    return io_->UnpHash.Cmp(&header.FileHash, header.UseHashKey ? header.HashKey : nullptr);
  }

 private:
  // The library's messages: unpacked data, and requests for passwords and
  // further volumes, which are refused.
  static int CALLBACK OnLibraryMessage(UINT message, LPARAM userData, LPARAM p1, LPARAM p2) {
    if (message != UCM_PROCESSDATA || p2 < 0) return -1;
    Impl* self = reinterpret_cast<Impl*>(userData);
    return self->Take(reinterpret_cast<const uint8_t*>(p1), static_cast<size_t>(p2)) ? 1 : -1;
  }

  bool Take(const uint8_t* bytes, size_t length) {
    if (!extracting_) return false;
    if (length == 0) return true;
    if (!bytes || static_cast<uint64_t>(length) > static_cast<uint64_t>(limit_ - delivered_)) {
      overflow_ = true;
      return false;
    }
    delivered_ += static_cast<int64>(length);
    return !sink_ || (*sink_)(bytes, static_cast<uint32_t>(length));
  }

  // A stored entry: the packed bytes are the data (as CmdExtract::UnstoreFile).
  void Unstore(int64 size) {
    std::unique_ptr<byte[]> block(new byte[kCopyBlock]);
    while (size > 0) {
      int got = io_->UnpRead(block.get(), kCopyBlock);
      if (got <= 0) break;
      int64 count = got < size ? got : size;
      io_->UnpWrite(block.get(), static_cast<size_t>(count));
      size -= count;
    }
  }

  // Destroyed in reverse: the unpacker uses io_, the archive cmd_ and stream_.
  std::unique_ptr<ISimpleReadStream> stream_;
  std::unique_ptr<CommandData> cmd_;
  std::unique_ptr<CStreamArchive> arc_;
  std::unique_ptr<ComprDataIO> io_;
  std::unique_ptr<Unpack> unpack_;  // made at the first compressed entry

  // kFileData: Header found a file whose data Extract has not unpacked.
  enum State { kNothing, kFolder, kFileData } state_ = kNothing;
  int64 dataStart_ = 0;
  const RarSink* sink_ = nullptr;
  bool extracting_ = false;
  int64 limit_ = 0;
  int64 delivered_ = 0;
  bool overflow_ = false;
  bool atEnd_ = false;
  uint32_t filesUnpacked_ = 0;
};

CRarReader::CRarReader() = default;

CRarReader::~CRarReader() { RarClose(); }

bool CRarReader::RarOpen(std::unique_ptr<ISimpleReadStream> stream) {
  RarClose();
  if (!stream) return false;
  try {
    std::unique_ptr<Impl> impl(new Impl(std::move(stream)));
    int32_t count = 0;
    if (!impl->Open(count)) return false;
    impl_ = std::move(impl);
    entryCount = count;
    return true;
  } catch (...) {
    // RAR_EXIT codes and std::bad_alloc from the library.
  }
  return false;
}

bool CRarReader::RarNext() {
  if (!RarNextEntry()) return false;
  if (currentName.empty()) return true;
  if (currentSize > kMaxEntrySize) return Fail();
  const uint32_t limit = currentSize < 0 ? kMaxEntrySize : static_cast<uint32_t>(currentSize);
  const uint32_t reserve = limit < kInitialReserve ? limit : kInitialReserve;
  if (currentData.Capacity() < reserve && !currentData.Reserve(reserve)) return Fail();
  return RarExtract([this, limit](const uint8_t* bytes, uint32_t n) {
    const uint32_t have = currentData.Size();
    if (n > limit - have) return false;
    if (currentData.FreeSpace() < n) {
      uint64_t grown = static_cast<uint64_t>(currentData.Capacity()) * 2;
      if (grown < kInitialReserve) grown = kInitialReserve;
      if (grown > limit) grown = limit;
      if (grown < static_cast<uint64_t>(have) + n) grown = static_cast<uint64_t>(have) + n;
      if (!currentData.Reserve(static_cast<uint32_t>(grown))) return false;
    }
    return currentData.Append(bytes, n) == n;
  });
}

bool CRarReader::RarNextEntry() {
  ClearCurrent();
  if (!impl_ || failed_) return false;
  Impl::Step step = Impl::kFailed;
  try {
    step = impl_->Header(currentWideName, currentSize);
  } catch (...) {
    // RAR_EXIT codes and std::bad_alloc from the library.
  }
  if (step == Impl::kFailed) return Fail();
  if (step == Impl::kEnd) {
    ClearCurrent();
    return true;
  }
  currentName = NarrowName(currentWideName);
  if (currentName.empty()) return Fail();
  return true;
}

bool CRarReader::RarExtract(const RarSink& sink) {
  if (!impl_ || failed_ || !sink) return false;
  bool ok = false;
  try {
    ok = impl_->Extract(&sink);
  } catch (...) {
    // RAR_EXIT codes (also the refusal of the sink) and std::bad_alloc.
  }
  return ok || Fail();
}

const core::CBuffer* CRarReader::RarFind(const std::string& name) {
  while (RarNext()) {
    if (currentName.empty()) return nullptr;
    if (currentName == name) return &currentData;
  }
  return nullptr;
}

void CRarReader::RarClose() {
  impl_.reset();
  failed_ = false;
  entryCount = 0;
  ClearCurrent();
  currentData.Free();
}

bool CRarReader::Fail() {
  failed_ = true;
  ClearCurrent();
  return false;
}

void CRarReader::ClearCurrent() {
  currentName.clear();
  currentWideName.clear();
  currentSize = 0;
  currentData.Clear();
}

}  // namespace core

// MinGW-w64 ships no comsupp library, and the library's Windows version
// probe (isnt.cpp, linked in for WinNT) needs this one function of it for a
// narrow _bstr_t. As in comsupp: the ANSI text as a new BSTR, null for null.
namespace _com_util {

BSTR WINAPI ConvertStringToBSTR(const char* text) {
  if (!text) return nullptr;
  int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return nullptr;
  BSTR result = ::SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
  if (result) ::MultiByteToWideChar(CP_ACP, 0, text, -1, result, length);
  return result;
}

}  // namespace _com_util
