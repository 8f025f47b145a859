// Extraction throughput of the archive readers from memory.
//   archive_bench.exe <archive.zip> <archive.rar>
// Prints, for each, the unpacked megabytes per second (best of three runs).
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/archive/rar_reader.h"
#include "core/archive/simple_read_stream.h"
#include "core/file.h"
#include "tools/bench/bench_measure.h"
#include "update/archive/zip_file.h"

namespace {

// The length is cast to int32_t, so the stream only sees byte counts that fit in that type.
std::unique_ptr<core::ISimpleReadStream> StreamOf(const std::string& bytes) {
  return std::make_unique<core::CSimpleMemReadStream>(bytes.data(),
                                                        static_cast<int32_t>(bytes.size()));
}

// Unpacked bytes, or -1 on a failure.
long long ExtractZip(const std::string& bytes) {
  update::CZipFile zip;
  if (zip.Open(StreamOf(bytes)) != update::ZIP_OK) return -1;
  long long total = 0;
  std::vector<char> out;
  for (int32_t i = 0; i < zip.Count(); ++i) {
    // One byte more than the entry size keeps data() valid for a zero-length entry; the vector
    // keeps its capacity between entries, so it only reallocates when an entry is larger than all
    // earlier ones.
    out.resize(static_cast<size_t>(zip.GetEntrySize(i)) + 1);
    if (zip.Extract(i, out.data()) != update::ZIP_OK) return -1;
    // The total counts unpacked sizes, which is what the MB/s figure divides.
    total += zip.GetEntrySize(i);
  }
  return total;
}

long long ExtractRar(const std::string& bytes) {
  core::CRarReader rar;
  if (!rar.RarOpen(StreamOf(bytes))) return -1;
  long long total = 0;
  // The loop ends only when RarNext succeeds with an empty currentName; a failing RarNext returns
  // -1 even after entries were counted.
  for (;;) {
    if (!rar.RarNext()) return -1;
    if (rar.currentName.empty()) return total;
    total += rar.currentData.Size();
  }
}

// The file is read once, outside the timing; the same bytes are then extracted three times and the
// shortest run is kept. It returns 1 on a read or extract failure.
int Measure(const char* kind, const wchar_t* path, long long (*extract)(const std::string&)) {
  std::string bytes;
  if (!core::ReadWholeFile(path, bytes)) {
    std::fprintf(stderr, "cannot read the %s archive\n", kind);
    return 1;
  }
  double best = 0;
  long long unpacked = 0;
  for (int run = 0; run < 3; ++run) {
    const double start = bench::Seconds();
    unpacked = extract(bytes);
    const double elapsed = bench::Seconds() - start;
    if (unpacked < 0) {
      std::fprintf(stderr, "the %s archive failed to extract\n", kind);
      return 1;
    }
    // best starts at 0, so the first run sets it; runs of 0.42, 0.38 and 0.40 s leave 0.38.
    if (run == 0 || elapsed < best) best = elapsed;
  }
  // MB here is 1e6 bytes: 500e6 unpacked bytes in 0.25 s print 2000.0 MB/s.
  std::printf("%s: %.1f MB packed, %.1f MB unpacked in %.3f s: %.1f MB/s\n", kind,
              bytes.size() / 1e6, unpacked / 1e6, best, unpacked / 1e6 / best);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: archive_bench.exe <archive.zip> <archive.rar>\n");
    return 2;
  }
  // Bitwise OR rather than || runs both measurements even when the zip one fails; the exit code is
  // 1 if either failed.
  return Measure("zip", argv[1], ExtractZip) | Measure("rar", argv[2], ExtractRar);
}
