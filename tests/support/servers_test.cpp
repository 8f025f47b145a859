// The test servers answer a plain synchronous WinInet client from inside
// Wine, log what reached them, and end when told.
#include "support/servers.h"

#include <windows.h>
#include <wininet.h>

#include <string>

#include "core/handle.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/temp_folder.h"

namespace test {
namespace {

using ::testing::ElementsAre;

using Internet = core::CScopedInternetHandle;

// error holds GetLastError from a failed URL split or send; status and body stay empty then, so a
// test can compare them with 0 and "".
struct Answer {
  DWORD error = 0;  // of the send; 0 when an answer came
  DWORD status = 0;
  std::string contentRange;
  std::string body;
};

// One GET with extra headers and security flags added to the request's.
Answer Get(const std::string& url, const std::string& headers = "", DWORD securityFlags = 0) {
  Answer answer;
  // InternetCrackUrlA copies the host and path into these buffers, each length set to its buffer's
  // size; nPort comes from the URL.
  char host[256] = "", path[2048] = "";
  URL_COMPONENTSA parts = {};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path;
  if (!::InternetCrackUrlA(url.c_str(), 0, 0, &parts)) {
    answer.error = ::GetLastError();
    return answer;
  }
  Internet session(::InternetOpenA("servers test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  Internet connection(::InternetConnectA(session.Get(), host, parts.nPort, nullptr, nullptr,
                                         INTERNET_SERVICE_HTTP, 0, 0));
  // No cache, cookies or automatic redirects, so each call reaches the server and returns that
  // server's own status.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                INTERNET_FLAG_NO_AUTO_REDIRECT;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  Internet request(
      ::HttpOpenRequestA(connection.Get(), "GET", path, nullptr, nullptr, nullptr, flags, 0));
  if (securityFlags) {
    // The requested flags are ORed into the request's current ones, which stay in place.
    DWORD current = 0, size = sizeof current;
    ::InternetQueryOptionA(request.Get(), INTERNET_OPTION_SECURITY_FLAGS, &current, &size);
    current |= securityFlags;
    ::InternetSetOptionA(request.Get(), INTERNET_OPTION_SECURITY_FLAGS, &current, sizeof current);
  }
  // An empty header string is sent as no headers at all.
  if (!::HttpSendRequestA(request.Get(), headers.empty() ? nullptr : headers.c_str(),
                          static_cast<DWORD>(headers.size()), nullptr, 0)) {
    answer.error = ::GetLastError();
    return answer;
  }
  DWORD size = sizeof answer.status;
  ::HttpQueryInfoA(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &answer.status,
                   &size, nullptr);
  char range[128] = "";
  size = sizeof range;
  // Content-Range stays empty when the answer has none, as for a 200 or a 404.
  if (::HttpQueryInfoA(request.Get(), HTTP_QUERY_CONTENT_RANGE, range, &size, nullptr))
    answer.contentRange = range;
  char buffer[16384];
  DWORD read = 0;
  // Reads until InternetReadFile fails or reports 0 bytes, the end of the body.
  while (::InternetReadFile(request.Get(), buffer, sizeof buffer, &read) && read)
    answer.body.append(buffer, read);
  return answer;
}

TEST(TestServers, HttpServerAnswersRangesAndLogsEveryRequest) {
  TestHttpServer server;
  ASSERT_TRUE(server.Start()) << server.Diagnostics();

  // bytes=70000-79999 is inclusive: 10000 bytes starting at offset 70000 of a 100000-byte pattern
  // body.
  Answer part = Get(server.Url("/bytes/100000"), "Range: bytes=70000-79999\r\n");
  EXPECT_EQ(0u, part.error);
  EXPECT_EQ(206u, part.status);
  EXPECT_EQ("bytes 70000-79999/100000", part.contentRange);
  EXPECT_TRUE(part.body == PatternBytes(70000, 10000));

  // Url adds the missing slash, which the log line below shows as /status/404.
  Answer missing = Get(server.Url("status/404"));
  EXPECT_EQ(404u, missing.status);
  EXPECT_EQ("status 404 body", missing.body);

  // length is "-" because a GET sends no Content-Length; range repeats the Range header as sent.
  EXPECT_THAT(server.RequestLog(), ElementsAre("GET /bytes/100000 length=- range=bytes=70000-79999",
                                               "GET /status/404 length=- range=-"));
}

TEST(TestServers, NginxServesTheFilesOfAFolder) {
  TempFolder root;
  // The 50000 pattern bytes start at offset 12345, so the file differs from a pattern body that
  // starts at 0.
  const std::string content = PatternBytes(12345, 50000);
  ASSERT_TRUE(WriteFileBytes(root / L"pack.bin", content));
  NginxServer nginx;
  ASSERT_TRUE(nginx.Start(root.Path())) << nginx.Diagnostics();

  // An open range from 40000 in a 50000-byte file answers bytes 40000-49999, the last 10000 bytes.
  Answer tail = Get(nginx.Url("/pack.bin"), "Range: bytes=40000-\r\n");
  EXPECT_EQ(206u, tail.status);
  EXPECT_EQ("bytes 40000-49999/50000", tail.contentRange);
  EXPECT_TRUE(tail.body == content.substr(40000));
  EXPECT_EQ(404u, Get(nginx.Url("/missing.bin")).status);

  // nginx logs a request after answering it: stopped, it has logged all.
  nginx.Stop();
  EXPECT_THAT(nginx.AccessLog(),
              ElementsAre("GET /pack.bin status=206 length=- range=bytes=40000-",
                          "GET /missing.bin status=404 length=- range=-"));
}

TEST(TestServers, HttpsServesTheTestCertificates) {
  TempFolder folder;
  TestCertificates certificates;
  ASSERT_TRUE(MakeTestCertificates(folder / L"certificates", &certificates));
  ASSERT_TRUE(WriteFileBytes(folder / L"index.txt", "served"));
  TestHttpServer server, wrongHost;
  ASSERT_TRUE(server.Start({certificates.serverCert.path, certificates.serverKey.path}))
      << server.Diagnostics();
  ASSERT_TRUE(wrongHost.Start({certificates.wrongHostCert.path, certificates.wrongHostKey.path}))
      << wrongHost.Diagnostics();
  NginxServer nginx;
  ASSERT_TRUE(
      nginx.Start(folder.Path(), {certificates.serverCert.path, certificates.serverKey.path}))
      << nginx.Diagnostics();

  // The test CA publishes no revocation list; without this flag Wine's
  // revocation error (12057) hides every other.
  const DWORD checked = SECURITY_FLAG_IGNORE_REVOCATION;
  // anyCa also accepts the unknown test CA; the wrong-host server still fails on its name, because
  // its certificate names only wrong.example while the URL uses 127.0.0.1.
  const DWORD anyCa = checked | SECURITY_FLAG_IGNORE_UNKNOWN_CA;
  struct {
    std::string url;
    DWORD securityFlags, error;
    std::string body;
  } const cases[] = {
      {server.Url("/bytes/10"), checked, ERROR_INTERNET_INVALID_CA, ""},
      {server.Url("/bytes/10"), anyCa, 0, PatternBytes(0, 10)},
      {nginx.Url("/index.txt"), checked, ERROR_INTERNET_INVALID_CA, ""},
      {nginx.Url("/index.txt"), anyCa, 0, "served"},
      {wrongHost.Url("/bytes/10"), anyCa, ERROR_INTERNET_SEC_CERT_CN_INVALID, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " flags " + std::to_string(c.securityFlags));
    // Every server here was started with a certificate, so each URL must be https.
    EXPECT_EQ(0u, c.url.compare(0, 8, "https://"));
    Answer answer = Get(c.url, "", c.securityFlags);
    EXPECT_EQ(c.error, answer.error);
    // A failed send leaves status at 0; every case that succeeds expects 200.
    EXPECT_EQ(c.error ? 0u : 200u, answer.status);
    EXPECT_EQ(c.body, answer.body);
  }
  // Refused handshakes never become requests.
  EXPECT_THAT(server.RequestLog(), ElementsAre("GET /bytes/10 length=- range=-"));
  EXPECT_THAT(wrongHost.RequestLog(), ElementsAre());
}

TEST(TestServers, StoppedServerAndFreePortRefuseConnections) {
  TestHttpServer server;
  ASSERT_TRUE(server.Start()) << server.Diagnostics();
  // The URL is kept so that the same address can be tried again after Stop.
  const std::string url = server.Url("/bytes/1");
  EXPECT_EQ(200u, Get(url).status);
  server.Stop();
  // Stop sets the port to 0 only after the server has closed the lease.
  EXPECT_EQ(0, server.Port());
  EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT), Get(url).error);

  // FreePort binds a port and releases it, so nothing listens there and WinInet cannot connect.
  const int port = FreePort();
  ASSERT_NE(0, port);
  EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT),
            Get("http://127.0.0.1:" + std::to_string(port) + "/").error);
}

}  // namespace
}  // namespace test
