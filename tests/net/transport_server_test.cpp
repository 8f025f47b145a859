// The transport against real servers on 127.0.0.1 (the project's test
// server, run natively beside the test).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/text.h"
#include "net/transport_fixture.h"
#include "support/servers.h"
#include "support/temp_folder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::AnyOfArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using NetEx::IRequestHttx;
using test::BufferText;
using test::ClientLock;
using test::PatternBytes;
using test::ResponseText;

// Each test starts with the test server running and context 1 pointing at the server's root.
class TransportServerTest : public test::TransportFixture {
 protected:
  void SetUp() override {
    TransportFixture::SetUp();
    ASSERT_TRUE(server_.Start()) << server_.Diagnostics();
    ASSERT_TRUE(CreateContext(1, server_.Url("/")));
  }

  // A good answer has both result and error at zero. The body is compared inside EXPECT_TRUE, so a
  // mismatch in a 20 MB body prints only a short message and not the bytes.
  static void ExpectAnswer(IRequestHttx* request, uint32_t status, const std::string& body) {
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(0u, request->GetResult());
    EXPECT_EQ(0u, request->GetError());
    EXPECT_EQ(status, request->GetStatus());
    EXPECT_EQ(body.size(), request->GetResponseSize());
    EXPECT_TRUE(ResponseText(request) == body) << "the body differs";
  }

  test::TestHttpServer server_;
};

TEST_F(TransportServerTest, BodiesArriveWholeAndExact) {
  // The cases cover a read block of 0 (all free space), -1 (adaptive) and a fixed 102400, plus an
  // empty body.
  const struct {
    uint32_t size;
    int32_t readBlock;
  } cases[] = {
      {20000000, 0},       // all free space of the response buffer
      {20000000, -1},      // adaptive
      {3000000, 102400},   // fixed blocks
      {0, 0},
  };
  uint64_t received = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, read block " + std::to_string(c.readBlock));
    auto request = Fetch(1, "/bytes/" + std::to_string(c.size), nullptr, c.readBlock);
    ExpectAnswer(request.get(), 200, PatternBytes(0, c.size));
    if (request && c.size) {
      // The response buffer grows in whole steps of kGrowStep (4 MiB). For example, 20000000 bytes
      // needs 5 steps, a capacity of 20971520. An empty body is skipped because its buffer may
      // never have grown.
      EXPECT_EQ(0u, request->GetResponse().Capacity() % kGrowStep);
    }
    // The sizes add up to 43000000, which must match the transport's own count of bytes received.
    received += c.size;
  }
  {
    ClientLock lock(*client_);
    // No progress call may have come outside the reading stage in any of the fetches above.
    EXPECT_TRUE(client_->progressWhileReading);
  }
  ASSERT_TRUE(client_->RequestStatistics());
  // Statistics come back as a callback, so the test waits until the first one is recorded.
  ASSERT_TRUE(client_->WaitUntil([&] { return !client_->statistics.empty(); }));
  ClientLock lock(*client_);
  EXPECT_EQ(received, client_->statistics[0].bytesReceived);
}

TEST_F(TransportServerTest, RangesAndHead) {
  // The range header reads 1000-1500, and an HTTP range includes both ends, so 501 bytes from
  // offset 1000 come back. The open range that follows returns the last 4000 of the 5000 bytes.
  auto range = Fetch(1, "/bytes/5000", [](IRequestHttx* r) { r->AddRange(1000, 500); });
  ExpectAnswer(range.get(), 206, PatternBytes(1000, 501));
  auto open = Fetch(1, "/bytes/5000", [](IRequestHttx* r) { r->AddRange(1000, 0); });
  ExpectAnswer(open.get(), 206, PatternBytes(1000, 4000));

  // Setup is called again inside the callback, which turns the request into a HEAD.
  auto head = Fetch(1, "/bytes/5000", [](IRequestHttx* r) {
    r->Setup(1, 1, "/bytes/5000", true, NetEx::eHttxVerb_Head, 0, INTERNET_FLAG_RELOAD, 0, 0,
             true, true, nullptr, nullptr);
  });
  // A HEAD answer has no body, although the headers announce 5000 bytes.
  ExpectAnswer(head.get(), 200, "");
  ASSERT_NE(nullptr, head);
  const std::string headers = BufferText(head->GetResponseHeaders());
  EXPECT_THAT(headers, HasSubstr("Content-Length: 5000\r\n"));
  // The raw header text must end in two zero bytes.
  EXPECT_EQ(std::string(2, '\0'), headers.substr(headers.size() - 2));
  EXPECT_THAT(BufferText(head->GetRequestHeaders()), HasSubstr("HEAD /bytes/5000 HTTP/1.1\r\n"));

  // The server records each request in order; the length field of the HEAD request is not pinned.
  EXPECT_THAT(server_.RequestLog(),
              ElementsAre("GET /bytes/5000 length=- range=bytes=1000-1500",
                          "GET /bytes/5000 length=- range=bytes=1000-",
                          StartsWith("HEAD /bytes/5000 length=")));
}

TEST_F(TransportServerTest, MultipartPostReachesTheServer) {
  const std::string data = PatternBytes(0, 70000);
  auto request = Fetch(1, "/echo", [&](IRequestHttx* r) {
    r->Setup(1, 1, "/echo", true, NetEx::eHttxVerb_Post, 0, INTERNET_FLAG_RELOAD, 0, 0, false,
             false, nullptr, nullptr);
    // A null boundary lets the request generate one, as the unit test checks.
    ASSERT_TRUE(r->SetBoundary(nullptr));
    ASSERT_TRUE(r->AddPart("field", nullptr, "text/plain"));
    r->AddBody("hello\r\n", 7);
    ASSERT_TRUE(r->AddPart("file", "pack.bin", "application/octet-stream"));
    r->AddBody(data.data(), static_cast<uint32_t>(data.size()));
    // This CRLF closes the file part before the closing boundary, like the one after hello.
    r->AddBody("\r\n", 2);
    ASSERT_TRUE(r->EndParts());
  });
  ASSERT_NE(nullptr, request);
  EXPECT_EQ(200u, request->GetStatus());
  char crc[16];
  // The CRC is printed as eight lowercase hex digits, to match the echo server's line.
  std::snprintf(crc, sizeof crc, "%08x", Crc32(data.data(), data.size()));
  const std::string echo = ResponseText(request.get());
  // Each expected line must appear followed by a newline; the order of the lines is not checked.
  for (const std::string& line : std::vector<std::string>{
           "method: POST", "parts: 2", "part 1 name: field", "part 1 text: hello",
        "part 2 name: file", "part 2 filename: pack.bin",
        "part 2 content-type: application/octet-stream", "part 2 length: 70000",
        std::string("part 2 crc32: ") + crc})
    EXPECT_THAT(echo, HasSubstr(line + "\n"));
}

TEST_F(TransportServerTest, GzipArrivesDecoded) {
  auto request = Fetch(1, "/gzip/300000", [](IRequestHttx* r) {
    // The answer is asked for compressed, but the response and its size must be the 300000 decoded
    // bytes.
    r->AddHeader("Accept-Encoding: gzip, deflate\r\n");
  });
  ExpectAnswer(request.get(), 200, PatternBytes(0, 300000));
}

TEST_F(TransportServerTest, RedirectIsReportedNotFollowed) {
  const std::string target = server_.Url("/bytes/10");
  auto request = Fetch(1, "/redirect?to=" + target + "&code=302", [](IRequestHttx* r) {
    // Setup is applied again with INTERNET_FLAG_NO_AUTO_REDIRECT, and the path and query are taken
    // from the request's own URL.
    r->Setup(1, 1, r->GetUrl().PathAndQuery().c_str(), true, NetEx::eHttxVerb_Get, 0,
             INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT, 0, 0, false, false, nullptr,
             nullptr);
  });
  ASSERT_NE(nullptr, request);
  EXPECT_EQ(302u, request->GetStatus());
  EXPECT_TRUE(request->IsRedirect());
  EXPECT_EQ(1u, request->GetRedirects());
  EXPECT_EQ(target, BufferText(request->GetLocation()));
  // Only one request reached the server, so the 302 was reported and not followed.
  EXPECT_EQ(1u, server_.RequestLog().size());
}

TEST_F(TransportServerTest, ErrorStatusesKeepTheirBodies) {
  // Error statuses still complete with result and error at zero, and the server's body is kept.
  for (uint32_t status : {404u, 503u}) {
    const std::string code = std::to_string(status);
    auto request = Fetch(1, "/status/" + code);
    ExpectAnswer(request.get(), status, "status " + code + " body");
    EXPECT_FALSE(request && request->IsRedirect());
  }
}

TEST_F(TransportServerTest, BrokenAnswersCompleteWithTheirError) {
  // FreePort returns a port with no listener, or 0 on failure, so connecting to context 2 is
  // refused.
  const int port = test::FreePort();
  ASSERT_NE(0, port);
  ASSERT_TRUE(CreateContext(2, "http://127.0.0.1:" + std::to_string(port) + "/"));
  // A receive time-out is WinInet's 12002 on Windows, the socket's 10060
  // under Wine. A reset may overtake the answer's head (the connection is
  // aborted, 12030) or a read (the socket's 10054), with fewer bytes.
  const struct {
    // errors lists the codes each case accepts. bytes is the most that may arrive, and allBytes
    // requires exactly that many bytes and the given status.
    int32_t context;
    const char* path;
    uint32_t timeout;
    std::vector<uint32_t> errors;
    uint32_t bytes;
    bool allBytes;
    uint32_t status;
  } cases[] = {
      {2, "/bytes/10", 0, {ERROR_INTERNET_CANNOT_CONNECT}, 0, true, 0},
      {1, "/drop/1000/100000", 0,
       {ERROR_INTERNET_CONNECTION_RESET, ERROR_INTERNET_CONNECTION_ABORTED, 10054}, 1000, false, 0},
      {1, "/length-lie/1000/5000", 0, {ERROR_INTERNET_CONNECTION_RESET}, 1000, true, 200},
      {1, "/stall/1000", 2000, {ERROR_INTERNET_TIMEOUT, 10060}, 1000, true, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = Fetch(c.context, c.path, [&](IRequestHttx* r) {
      // Only the stall case sets a time-out, 2000 ms, so its read ends without hanging the test.
      r->Setup(c.context, 1, c.path, true, NetEx::eHttxVerb_Get, c.timeout, INTERNET_FLAG_RELOAD,
               0, 0, false, false, nullptr, nullptr);
    });
    ASSERT_NE(nullptr, request);
    EXPECT_THAT(request->GetError(), AnyOfArray(c.errors));
    const uint32_t size = request->GetResponseSize();
    // A reset may cut the answer short, but never makes it longer than the bytes limit.
    EXPECT_LE(size, c.bytes);
    if (c.allBytes) {
      EXPECT_EQ(c.bytes, size);
      EXPECT_EQ(c.status, request->GetStatus());
    }
    // Whatever did arrive must be the start of the pattern, with no bytes lost in the middle.
    EXPECT_TRUE(ResponseText(request.get()) == PatternBytes(0, size));
  }
}

TEST_F(TransportServerTest, HttpsNeedsTheRequestToAcceptTheTestCa) {
  test::TempFolder folder;
  test::TestCertificates certificates;
  // The test CA and server certificate are written into the temporary folder, which is removed
  // with it.
  ASSERT_TRUE(test::MakeTestCertificates(folder / L"certificates", &certificates));
  test::TestHttpServer https;
  ASSERT_TRUE(https.Start({certificates.serverCert.path, certificates.serverKey.path}))
      << https.Diagnostics();
  ASSERT_TRUE(CreateContext(2, https.Url("/")));
  // Checked by default. The test CA publishes no revocation list, so the
  // revocation check fails first (12057) unless it is skipped; then the
  // unknown CA (12045) unless that is accepted too.
  const struct {
    // The security flags are passed to Setup, and the error is what the request must end with.
    uint32_t securityFlags;
    uint32_t error;
  } cases[] = {
      {0, ERROR_INTERNET_SEC_CERT_REV_FAILED},
      {SECURITY_FLAG_IGNORE_UNKNOWN_CA, ERROR_INTERNET_SEC_CERT_REV_FAILED},
      {SECURITY_FLAG_IGNORE_REVOCATION, ERROR_INTERNET_INVALID_CA},
      {SECURITY_FLAG_IGNORE_REVOCATION | SECURITY_FLAG_IGNORE_UNKNOWN_CA, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.securityFlags);
    auto request = Fetch(2, "/bytes/100000", [&](IRequestHttx* r) {
      r->Setup(2, 1, "/bytes/100000", true, NetEx::eHttxVerb_Get, 0, INTERNET_FLAG_RELOAD,
               c.securityFlags, 0, false, false, nullptr, nullptr);
    });
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(c.error, request->GetError());
    // When a certificate check fails, there is no status and no body.
    EXPECT_EQ(c.error ? 0u : 200u, request->GetStatus());
    EXPECT_TRUE(ResponseText(request.get()) == (c.error ? "" : PatternBytes(0, 100000)));
  }
}

// Detaching closes a request while WinInet still reads for it: the client
// hears nothing more of it, and the transport keeps its buffers until
// WinInet lets go of them (the stalled read ends at its time-out).
TEST_F(TransportServerTest, ShutdownWhileARequestIsPending) {
  for (const char* path : {"/stall/1000", "/slow/200000/100?chunk=1000"}) {
    SCOPED_TRACE(path);
    // The 5000 ms time-out and the 4096-byte read block keep a read in flight without waiting
    // long.
    ASSERT_TRUE(SendRequest(1, 1, path, [](IRequestHttx* r) {
      r->Setup(1, 1, r->GetUrl().PathAndQuery().c_str(), true, NetEx::eHttxVerb_Get, 5000,
               INTERNET_FLAG_RELOAD, 0, 4096, false, false, nullptr, nullptr);
    }, 4096));
    // The first progress call shows that a read is under way before detaching.
    ASSERT_TRUE(client_->WaitUntil([&] { return client_->progressCalls > 0; }));
    ASSERT_TRUE(client_->Detach(5000));
    {
      ClientLock lock(*client_);
      EXPECT_TRUE(client_->completed.empty());
      // The count is reset so the next round's wait needs a fresh progress call.
      client_->progressCalls = 0;
    }
    // Polls for up to 1200 × 50 ms = 60 s while the transport still holds buffers for the closed
    // request.
    for (int i = 0; i < 1200 && transport_->ParkedRequests(); ++i) ::Sleep(50);
    EXPECT_EQ(0u, transport_->ParkedRequests());
    // Detaching cleared the transport and closed context 1, so both are set up again for the next
    // path.
    client_->SetTransport(transport_.get());
    ASSERT_TRUE(CreateContext(1, server_.Url("/")));
  }
  // The last round stops the transport itself with a read still pending; TearDown then accepts the
  // failed Detach because the transport is no longer running.
  ASSERT_TRUE(SendRequest(1, 1, "/stall/1000", nullptr, 4096));
  ASSERT_TRUE(client_->WaitUntil([&] { return client_->progressCalls > 0; }));
  ASSERT_TRUE(client_->Detach(5000));
  transport_->PostQuit();
  EXPECT_TRUE(transport_->Stop(5000));
  ClientLock lock(*client_);
  EXPECT_TRUE(client_->completed.empty());
}

TEST_F(TransportServerTest, RequestLogHoldsTheContextAndRequestBlocks) {
  test::TempFolder folder;
  auto settings = std::make_unique<NetEx::NetLogSettings>();
  settings->enabled = 1;
  // The folder is given with a trailing backslash, and the log file name is appended to it.
  settings->folder = core::WideToUtf8(folder.Path()) + "\\";
  ASSERT_TRUE(transport_->SetHttpLog(std::move(settings)));
  // The context's name is what makes the file name checked below, pid.Httx.CLogic thread.log.
  ASSERT_TRUE(CreateContext(3, server_.Url("/"), client_.get(), "CLogic thread"));
  auto request = Fetch(3, "/bytes/100");
  ExpectAnswer(request.get(), 200, PatternBytes(0, 100));
  ASSERT_TRUE(client_->DestroyContext(3));
  // The context is destroyed before the log is read, so its Destroying context block is already
  // written.
  ASSERT_TRUE(client_->WaitUntil([&] { return client_->destroyed.size() == 1; }));

  const std::string log = test::ReadFileBytes(
      folder / (std::to_wstring(::GetCurrentProcessId()) + L".Httx.CLogic thread.log"));
  // The file must open with the UTF-8 byte order mark, followed directly by the first context
  // block.
  ASSERT_EQ(0u, log.find("\xEF\xBB\xBF" "Creating context ="));
  size_t at = 0;
  // The logged URL is the server's root URL without its trailing slash.
  for (const std::string& text : std::vector<std::string>{
       "Url:  " + server_.Url("/").substr(0, server_.Url("/").size() - 1) + "\r\nId:   3\r\n",
        std::string("Sending request >>> ="), std::string("Path: /bytes/100\r\nType: GET\r\nId:   1\r\n"),
        std::string("Request completed ="), std::string("Request data received <<< ="),
        std::string("Httx: 200\r\nSize: 100\r\nData:\r\n"), std::string("Destroying context =")}) {
    // Each search starts where the previous match ended, so the blocks must appear in this order.
    const size_t found = log.find(text, at);
    ASSERT_NE(std::string::npos, found) << text << "\n" << log;
    at = found + text.size();
  }
}

}  // namespace
