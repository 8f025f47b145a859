// Download throughput of the network transport: one GET of a URL through
// CNetTransport as the downloader makes it (4 MiB grow step), timed from the
// send to the completion, with the process's peak memory.
//
//   net_bench.exe <url> [read block: 0 all free space, -1 adaptive, or bytes]
//   net_bench.exe <url> plain   (WinInet alone: synchronous 1 MiB reads,
//                               discarded; the ceiling under this system)
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wininet.h>

#include "net/net_client.h"
#include "net/net_transport.h"
#include "net/request_httx.h"

namespace {

// Passed as the last argument of the context's Init, as the downloader passes it.
const uint32_t kGrowStep = 4 * 1024 * 1024;

// Takes the finished request and wakes the main thread.
class BenchClient : public NetEx::CNetClient {
 public:
  // The event is manual-reset: it stays signalled until Wait resets it.
  BenchClient() : done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~BenchClient() override {
    // The event handle is closed only after Detach has returned.
    Detach(INFINITE);
    ::CloseHandle(done_);
  }
  // Context creation wakes Wait the same way a finished request does; its argument is ignored.
  void OnContextCreated(int32_t) override { ::SetEvent(done_); }
  // An error also wakes Wait, so callers tell success by finished being set, not by Wait alone.
  void OnError(std::unique_ptr<NetEx::NetError> error) override {
    std::fprintf(stderr, "transport error kind %u code %u\n", error->kind, error->code);
    ::SetEvent(done_);
  }
  // A streamed body is dropped as it arrives, as the downloader hands it on.
  void OnRequestProgress(NetEx::IRequestHttx* request) override {
    // Every progress call is counted, streamed or not.
    ++progressCalls;
    if (request->IsStreamed()) request->GetResponse().Clear();
  }
  void OnRequestComplete(std::unique_ptr<NetEx::IRequestHttx> request) override {
    finished = std::move(request);
    ::SetEvent(done_);
  }
  bool Wait() {
    // 600000 ms is ten minutes; on timeout this returns false.
    const bool done = ::WaitForSingleObject(done_, 600000) == WAIT_OBJECT_0;
    ::ResetEvent(done_);
    return done;
  }

  std::unique_ptr<NetEx::IRequestHttx> finished;
  unsigned progressCalls = 0;

 private:
  HANDLE done_;
};

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

PROCESS_MEMORY_COUNTERS Memory() {
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory);
  return memory;
}

int PlainWinInet(const char* url) {
  HINTERNET session = ::InternetOpenA("bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  LARGE_INTEGER start, end;
  ::QueryPerformanceCounter(&start);
  // The clock starts before InternetOpenUrlA, so connecting and sending are timed; opening the
  // session is not. INTERNET_FLAG_RELOAD fetches from the server instead of the cache.
  HINTERNET request = ::InternetOpenUrlA(session, url, nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  if (!request) return 1;
  std::string block(1024 * 1024, '\0');
  double bytes = 0;
  DWORD got = 0;
  // The loop stops on a failed read or a read of 0 bytes, so a failure ends it like the end of the
  // body.
  while (::InternetReadFile(request, &block[0], static_cast<DWORD>(block.size()), &got) && got)
    bytes += got;
  ::QueryPerformanceCounter(&end);
  ::InternetCloseHandle(request);
  ::InternetCloseHandle(session);
  const double seconds = Seconds(start, end);
  std::printf("plain WinInet: %.0f bytes in %.3f s: %.1f MB/s; peak working set %.0f MB\n", bytes,
              seconds, bytes / 1e6 / seconds, Memory().PeakWorkingSetSize / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: net_bench <url> [read block | stream | plain]\n");
    return 2;
  }
  // plain is checked before anything else and skips the transport entirely.
  if (argc > 2 && std::string(argv[2]) == "plain") return PlainWinInet(argv[1]);
  const bool streamed = argc > 2 && std::string(argv[2]) == "stream";
  // With stream the read block stays -1; any other argument goes through atoi, so a non-numeric
  // one becomes 0.
  const int32_t readBlock = argc > 2 && !streamed ? std::atoi(argv[2]) : -1;
  CUrlComponents url;
  if (!url.SetUrl(argv[1])) return 2;

  NetEx::CNetTransport transport(::GetModuleHandleW(nullptr));
  NetEx::NetOpenParams params;
  params.agent = "Mozilla/5.0 (Trident/7.0; rv:11.0)";
  if (!transport.Start(5000) || !transport.Open(params)) {
    std::fprintf(stderr, "transport did not start\n");
    return 1;
  }
  int result = 1;
  {
    BenchClient client;
    client.SetTransport(&transport);
    std::unique_ptr<NetEx::IContextHttx> context;
    if (!transport.NewContext(&client, &context)) return 1;
    context->Init(0, "bench", url.ServerUrl().c_str(), 15000, kGrowStep);
    // This Wait consumes the signal from OnContextCreated, or from OnError.
    if (!client.CreateContext(std::move(context)) || !client.Wait()) return 1;

    std::unique_ptr<NetEx::IRequestHttx> request;
    if (!client.NewRequest(&request)) return 1;
    request->Setup(0, 5, url.PathAndQuery().c_str(), true, NetEx::eHttxVerb_Get, 0, 0x80283000u,
                   0x180, readBlock, false, false, nullptr, nullptr);
    request->SetStreamed(streamed);
    LARGE_INTEGER start, end;
    ::QueryPerformanceCounter(&start);
    // The time runs from Send to the signal; an error wakes Wait with finished still null, which
    // ends the run with 1.
    if (!client.Send(std::move(request)) || !client.Wait() || !client.finished) return 1;
    ::QueryPerformanceCounter(&end);

    const NetEx::IRequestHttx* done = client.finished.get();
    const double seconds = Seconds(start, end);
    // The rate uses received bytes: 100e6 bytes in 2.0 s print 50.0 MB/s.
    const double bytes = static_cast<double>(done->GetReceived());
    const PROCESS_MEMORY_COUNTERS memory = Memory();
    std::printf("transport (%s, read block %d): status %u error %u, %.0f bytes in %.3f s: %.1f MB/s; "
                "%u progress calls; peak working set %.0f MB, peak pagefile %.0f MB\n",
                streamed ? "streamed" : "whole body", readBlock, done->GetStatus(), done->GetError(), bytes, seconds,
                bytes / 1e6 / seconds, client.progressCalls, memory.PeakWorkingSetSize / 1e6,
                memory.PeakPagefileUsage / 1e6);
    // Only status 200 with a zero error counts as success.
    result = done->GetStatus() == 200 && !done->GetError() ? 0 : 1;
    client.Detach(5000);
  }
  // The client has been destroyed at the end of the block above before the transport is told to
  // quit and stopped.
  transport.PostQuit();
  transport.Stop(5000);
  return result;
}
