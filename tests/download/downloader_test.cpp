// The downloader's jobs against the stand-in distributor server on
// 127.0.0.1: the documents, the update package's size probe, byte ranges,
// redirects, maintenance answers, broken answers, server certificates and a
// 500 MiB pack fetched in ranges.
#include "download/downloader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wincrypt.h>
#include <windows.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/handle.h"
#include "download/downloader_fixture.h"
#include "download/httx_503.h"
#include "support/servers.h"
#include "support/trusted_root.h"

namespace {

using test::RecordingNotify;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Bytes that differ at every offset (not a repeating pattern).
std::string Noise(size_t count, uint32_t seed) {
  std::string out(count, '\0');
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    out[i] = static_cast<char>(seed >> 24);
  }
  return out;
}

class DownloaderTest : public test::DownloaderFixture {
 protected:
  void SetUp() override {
    DownloaderFixture::SetUp();
    ASSERT_TRUE(test::MakeFolder(release_ / L"upd"));
    pack_ = Noise(300000, 7);
    manifest_ = Noise(5000, 11);
    ASSERT_TRUE(test::WriteFileBytes(release_ / L"upd\\pack.bin", pack_));
    ASSERT_TRUE(test::WriteFileBytes(release_ / L"upd\\update.rxml", manifest_));
    ASSERT_TRUE(test::WriteFileBytes(release_ / L"license_en.txt", "Terms \xc3\xa9 of use\r\n"));
    ASSERT_TRUE(server_.Start(release_.Path())) << server_.Diagnostics();
    NewDownloader(server_.Url(""));
  }

  // The server's log lines for a path (without the query).
  std::vector<std::string> Requests(const std::string& path) const {
    std::vector<std::string> out;
    for (const std::string& line : server_.RequestLog())
      if (line.find(" " + path) != std::string::npos) out.push_back(line);
    return out;
  }

  test::TempFolder release_;
  test::DistributorServer server_;
  std::string pack_, manifest_;
};

TEST_F(DownloaderTest, DocumentJobs) {
  ASSERT_TRUE(downloader_->DownloadCUDFile(server_.Url("/cud?face=f1"), "User-Agent: L 1\r\n"));
  ASSERT_TRUE(WaitFinished());
  EXPECT_THAT(notify_.calls, ElementsAre("OnCudData"));
  EXPECT_THAT(notify_.data, HasSubstr("<Face id=\"f1\"><LoginURLs><URL>" + server_.Url("/")));
  EXPECT_EQ(server_.Url("/"), downloader_->ServerUrl() + "/");

  notify_.finished = false;
  downloader_->SetLanguage("en");
  ASSERT_TRUE(downloader_->DownloadLicense("/client/license"));
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ("OnLicenseData", notify_.calls.back());
  EXPECT_EQ("Terms \xc3\xa9 of use\r\n", notify_.data);  // sent gzip-encoded

  notify_.finished = false;
  ASSERT_TRUE(downloader_->DownloadUpdateXml("/upd/update.rxml"));
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ("OnUpdateXmlData", notify_.calls.back());
  EXPECT_TRUE(notify_.data == manifest_);
  EXPECT_EQ(0, downloader_->CurrentJob());
  EXPECT_TRUE(notify_.failures.empty());

  EXPECT_THAT(Requests("/cud"), ElementsAre("GET /cud?face=f1 length=- range=-"));
  EXPECT_THAT(Requests("/client"), ElementsAre("GET /client/license?LANG=en length=- range=-"));
  const std::vector<std::string> xml = Requests("/upd/update.rxml");
  ASSERT_EQ(1u, xml.size());
  EXPECT_TRUE(
      std::regex_match(xml[0], std::regex("GET /upd/update\\.rxml\\?\\d{13} length=- range=-")))
      << xml[0];
  const std::string log = LogText();
  EXPECT_THAT(log, HasSubstr("CDownloader::DownloadCUDFile\r\n"));
  EXPECT_THAT(log, HasSubstr("CDownloader::DownloadLicense: /client/license\r\n"));
  EXPECT_THAT(log, HasSubstr("\r\n\r\nCDownloader::DownloadUpdateXml: /upd/update.rxml\r\n"));
}

TEST_F(DownloaderTest, JobsRefuseWithoutNotifyOrUrl) {
  EXPECT_FALSE(downloader_->DownloadUpdateXml(""));
  EXPECT_FALSE(downloader_->DownloadCUDFile("", ""));
  downloader_->SetNotify(nullptr);
  EXPECT_FALSE(downloader_->DownloadUpdateXml("/upd/update.rxml"));
  // No context without a server.
  NewDownloader("");
  EXPECT_FALSE(downloader_->DownloadUpdate("/upd/pack.bin", 0, 10));
  EXPECT_TRUE(notify_.calls.empty());
}

// The size comes from a HEAD answer; without one the package is still
// fetched, with its size unknown.
TEST_F(DownloaderTest, UpdatePackageProbesItsSize) {
  const struct {
    const char* query;
    uint32_t size;
    const char* logLine;
  } cases[] = {
      {"", 300000, "300000 bytes\r\n"},
      {"?nolength=1", 0xFFFFFFFFu, "failed to determine file size\r\n"},
      {"?redirects=1&cross=1", 300000, "300000 bytes\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    NewDownloader("");
    const std::string url = server_.Url(std::string("/upd/pack.bin") + c.query);
    ASSERT_TRUE(downloader_->DownloadKB(url));
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ("OnKbData", notify_.calls.back());
    EXPECT_TRUE(notify_.data == pack_);
    EXPECT_EQ(c.size, downloader_->KbSize());
    ASSERT_FALSE(notify_.kbProgress.empty());
    EXPECT_EQ(std::make_pair(0u, c.size), notify_.kbProgress.front());
    // Progress comes for the reads that had to wait, not for every byte.
    EXPECT_EQ(c.size, notify_.kbProgress.back().second);
    EXPECT_LE(notify_.kbProgress.back().first, 300000u);
    EXPECT_THAT(LogText(), HasSubstr("CDownloader::DownloadKB: " + url + "\r\n" + c.logLine));
  }
  EXPECT_THAT(
      Requests("/upd/pack.bin"),
      ElementsAre("HEAD /upd/pack.bin length=0 range=-", "GET /upd/pack.bin length=- range=-",
                  "HEAD /upd/pack.bin?nolength=1 length=0 range=-",
                  "GET /upd/pack.bin?nolength=1 length=- range=-",
                  "HEAD /upd/pack.bin?cross=1&redirects=1 length=0 range=-",
                  "HEAD /upd/pack.bin?cross=1&redirects=0 length=0 range=-",
                  "GET /upd/pack.bin?cross=1&redirects=0 length=- range=-"));
}

// A range asks the bytes begin to begin + length; redirects keep it, also
// to another host, and a third redirect in a row fails the job.
TEST_F(DownloaderTest, RangesAndRedirects) {
  const struct {
    const char* path;
    uint32_t begin, length;
    const char* contextHost;  // the server of the context afterwards
    int32_t failedStatus;     // 0: the part arrives
  } cases[] = {
      {"/upd/pack.bin", 1000, 4999, "127.0.0.1", 0},
      {"/upd/pack.bin", 299000, 5000, "127.0.0.1", 0},  // cut at the end
      {"/upd/pack.bin", 250000, 0, "127.0.0.1", 0},     // to the end
      {"/upd/pack.bin?redirects=2&cross=1", 7, 99, "127.0.0.1", 0},
      {"/upd/pack.bin?redirects=1&cross=1", 7, 99, "localhost", 0},
      {"/upd/pack.bin?redirects=3", 7, 99, "127.0.0.1", 302},
      {"/upd/pack.bin?redirects=3&code=307&cross=1", 7, 99, "127.0.0.1", 307},
      {"/upd/pack.bin?fail=500", 0, 99, "127.0.0.1", 500},
      {"/upd/missing.bin", 0, 99, "127.0.0.1", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    NewDownloader(server_.Url(""));
    ASSERT_TRUE(downloader_->DownloadUpdate(c.path, c.begin, c.length));
    ASSERT_TRUE(WaitFinished());
    EXPECT_THAT(downloader_->ContextUrl(), HasSubstr(std::string("://") + c.contextHost + ":"));
    if (c.failedStatus) {
      EXPECT_EQ(0, std::count(notify_.calls.begin(), notify_.calls.end(), "OnUpdatePart"));
      EXPECT_EQ("OnDownloadFailed", notify_.calls.back());
      ASSERT_EQ(1u, notify_.failures.size());
      EXPECT_EQ(5, notify_.failures[0].job);
      EXPECT_EQ(0u, notify_.failures[0].error);
      EXPECT_EQ(c.failedStatus, notify_.failures[0].status);
      EXPECT_EQ("", notify_.failures[0].answer);
      continue;
    }
    const size_t end =
        c.length ? std::min<size_t>(c.begin + size_t{c.length} + 1, pack_.size()) : pack_.size();
    EXPECT_EQ("OnUpdatePart", notify_.calls.back());
    EXPECT_TRUE(notify_.data == pack_.substr(c.begin, end - c.begin));
    EXPECT_LE(notify_.progressBytes, end - c.begin);
  }
  // Every hop of a redirect chain asked the same range.
  std::vector<std::string> hops;
  for (const std::string& line : Requests("/upd/pack.bin?"))
    if (line.find("code=307") != std::string::npos) hops.push_back(line);
  EXPECT_THAT(
      hops,
      ElementsAre("GET /upd/pack.bin?code=307&cross=1&redirects=3 length=- range=bytes=7-106",
                  "GET /upd/pack.bin?code=307&cross=1&redirects=2 length=- range=bytes=7-106",
                  "GET /upd/pack.bin?code=307&cross=1&redirects=1 length=- range=bytes=7-106"));
  EXPECT_THAT(LogText(), HasSubstr("\r\n\r\nCDownloader::DownloadUpdate: /upd/pack.bin "
                                   "(begin: 299000, length: 5000)\r\n"));
}

// A range that breaks off (a reset, or a close before the announced length)
// hands over the bytes that came before the failure.
TEST_F(DownloaderTest, BrokenRangeKeepsItsBytes) {
  const struct {
    const char* path;
    size_t received;
    uint32_t error;
  } cases[] = {
      {"/upd/pack.bin?drop=50000", 50000, ERROR_INTERNET_CONNECTION_RESET},
      {"/upd/pack.bin?lie=300000", 100000, ERROR_INTERNET_CONNECTION_RESET},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    NewDownloader(server_.Url(""));
    ASSERT_TRUE(downloader_->DownloadUpdate(c.path, 200000, 199999));
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(std::vector<std::string>({"OnUpdatePart failed", "OnDownloadFailed"}),
              std::vector<std::string>(notify_.calls.end() - 2, notify_.calls.end()));
    EXPECT_TRUE(notify_.data == pack_.substr(200000, c.received));
    ASSERT_EQ(1u, notify_.failures.size());
    EXPECT_EQ(5, notify_.failures[0].job);
    EXPECT_EQ(c.error, notify_.failures[0].error);
    EXPECT_EQ(206, notify_.failures[0].status);
  }
}

// An error answer to a range is no part of the file, however slowly its
// page comes: none of its bytes reach the update run as blocks of the
// range, and a maintenance notice is handed over whole.
TEST_F(DownloaderTest, AnErrorPageToARangeIsNoPartOfTheFile) {
  const size_t kPage = 20000;
  for (const int32_t status : {500, 503, 404}) {
    SCOPED_TRACE(status);
    NewDownloader(server_.Url(""));
    ASSERT_TRUE(downloader_->DownloadUpdate(
        "/slow/" + std::to_string(kPage) + "/100?chunk=4000&status=" + std::to_string(status),
        1000, 0));
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(0u, notify_.blocks);
    EXPECT_EQ(0, std::count(notify_.calls.begin(), notify_.calls.end(), "OnUpdatePart"));
    ASSERT_EQ(1u, notify_.failures.size());
    EXPECT_EQ(status, notify_.failures[0].status);
    EXPECT_TRUE(notify_.failures[0].answer ==
                (status == 503 ? test::PatternBytes(0, kPage) : std::string()))
        << notify_.failures[0].answer.size() << " bytes of answer";
  }
}

// An error of the transport while a job runs (here: a command for a
// context that does not exist) fails the job once, on the user-interface
// thread.
TEST_F(DownloaderTest, TransportErrorFailsTheJob) {
  ASSERT_TRUE(downloader_->DownloadUpdate("/upd/pack.bin?stall=1000", 0, 0));
  ASSERT_TRUE(downloader_->DestroyContext(7));
  ASSERT_TRUE(WaitFinished());
  EXPECT_THAT(notify_.calls, ElementsAre("OnDownloadFailed"));
  ASSERT_EQ(1u, notify_.failures.size());
  EXPECT_EQ(5, notify_.failures[0].job);
  EXPECT_EQ(0u, notify_.failures[0].error);
  EXPECT_EQ(404, notify_.failures[0].status);
  EXPECT_EQ(0, downloader_->CurrentJob());
}

// 503 and 502 answers carry the maintenance notice to the launcher.
TEST_F(DownloaderTest, MaintenanceAnswers) {
  const struct {
    const char* query;
    int32_t status;
    bool parses, hasTime;
  } cases[] = {
      {"end=past", 503, true, false},
      {"end=future", 503, true, true},
      {"end=future&code=502", 502, true, true},
      {"format=plain", 503, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    NewDownloader(server_.Url(""));
    ASSERT_TRUE(downloader_->DownloadUpdateXml(std::string("/maintenance?") + c.query));
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(1u, notify_.failures.size());
    const RecordingNotify::Failure& failure = notify_.failures[0];
    EXPECT_EQ(4, failure.job);
    EXPECT_EQ(c.status, failure.status);
    EXPECT_FALSE(failure.answer.empty());
    std::string title, message;
    bool hasTime = false;
    EXPECT_EQ(c.parses,
              download::ParseHttx503Answer(failure.answer, "en", &title, &message, &hasTime,
                                           LOCALE_USER_DEFAULT, nullptr, nullptr));
    EXPECT_EQ(c.hasTime, hasTime);
    if (!c.parses) continue;
    EXPECT_EQ("Maintenance", title);
    if (c.hasTime)
      EXPECT_TRUE(std::regex_match(
          message, std::regex("The servers are being updated\\.\n\nBack at .*\\d.*\\.")))
          << message;
    else
      EXPECT_EQ("The servers are being updated.", message);
  }
}

// Certificates are checked: an unknown authority and a certificate for
// another host are refused unless the configuration accepts any. Two test
// CAs: one trusted through the root store of the Wine prefix, one unknown.
TEST_F(DownloaderTest, ServerCertificates) {
  test::TestCertificates known, unknown;
  ASSERT_TRUE(test::MakeTestCertificates(folder_ / L"known", &known));
  ASSERT_TRUE(test::MakeTestCertificates(folder_ / L"unknown", &unknown));
  // Before the first certificate check of this process: Wine's chain engine
  // reads the root store once.
  test::TrustedRoot trusted(test::ReadFileBytes(known.caCertDer.path),
                           CERT_SYSTEM_STORE_CURRENT_USER);
  ASSERT_TRUE(trusted.Added());
  test::DistributorServer good, wrongHost, unknownCa;
  ASSERT_TRUE(good.Start(release_.Path(), {known.serverCert.path, known.serverKey.path}))
      << good.Diagnostics();
  ASSERT_TRUE(wrongHost.Start(release_.Path(), {known.wrongHostCert.path, known.wrongHostKey.path}))
      << wrongHost.Diagnostics();
  ASSERT_TRUE(unknownCa.Start(release_.Path(), {unknown.serverCert.path, unknown.serverKey.path}))
      << unknownCa.Diagnostics();
  const struct {
    test::DistributorServer* server;
    bool insecure;
    uint32_t error;
  } cases[] = {
      {&good, false, 0},
      {&unknownCa, false, ERROR_INTERNET_INVALID_CA},
      {&wrongHost, false, ERROR_INTERNET_SEC_CERT_CN_INVALID},
      {&unknownCa, true, 0},
      {&wrongHost, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server->Url("") + (c.insecure ? " insecure" : ""));
    NewDownloader(c.server->Url(""));
    downloader_->SetInsecureTls(c.insecure);
    ASSERT_TRUE(downloader_->DownloadUpdateXml("/upd/update.rxml"));
    ASSERT_TRUE(WaitFinished());
    if (c.error) {
      ASSERT_EQ(1u, notify_.failures.size());
      EXPECT_EQ(4, notify_.failures[0].job);
      EXPECT_EQ(c.error, notify_.failures[0].error);
      EXPECT_EQ(0, notify_.failures[0].status);
      EXPECT_THAT(LogText(), HasSubstr("CDownloader: server certificate refused, error " +
                                       std::to_string(c.error) + "\r\n"));
    } else {
      EXPECT_THAT(notify_.calls, ElementsAre("OnUpdateXmlData"));
      EXPECT_TRUE(notify_.data == manifest_);
    }
  }
  // Refused handshakes never became requests.
  EXPECT_THAT(good.RequestLog(), ::testing::SizeIs(1));
  EXPECT_THAT(unknownCa.RequestLog(), ::testing::SizeIs(1));
  EXPECT_THAT(wrongHost.RequestLog(), ::testing::SizeIs(1));
}

// A 500 MiB pack (sparse, with distinct blocks spread over it), fetched in
// 32 MiB ranges and then whole in one open range, arrives byte-exact in
// blocks of a few MiB: no buffer ever holds a range.
TEST_F(DownloaderTest, LargePackArrivesInBoundedBlocks) {
  const uint64_t kSize = 500ull << 20;
  const uint32_t kRange = 32u << 20;
  // At most a reading step of the transport (4 MiB) and a small block
  // gathered before it, well within this.
  const uint32_t kLargestBlock = 8u << 20;
  const std::wstring path = release_ / L"upd\\big.pack";
  {
    core::CScopedHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.IsValid());
    for (uint64_t at = 0; at < kSize; at += 7u << 20) {
      const std::string block = Noise(65536, static_cast<uint32_t>(at >> 20));
      LARGE_INTEGER offset;
      offset.QuadPart = static_cast<LONGLONG>(at);
      DWORD written = 0;
      ASSERT_TRUE(::SetFilePointerEx(file.Get(), offset, nullptr, FILE_BEGIN));
      ASSERT_TRUE(::WriteFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &written,
                              nullptr));
    }
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(kSize);
    ASSERT_TRUE(::SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file.Get()));
  }
  uint32_t expected = 0;
  {
    core::CScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.IsValid());
    std::vector<char> buffer(4u << 20);
    DWORD read = 0;
    while (
        ::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) &&
        read)
      expected = Crc32Update(buffer.data(), read, expected);
  }

  notify_.keepBytes = false;
  for (uint64_t begin = 0; begin < kSize; begin += kRange) {
    notify_.finished = false;
    ASSERT_TRUE(
        downloader_->DownloadUpdate("/upd/big.pack", static_cast<uint32_t>(begin), kRange - 1));
    ASSERT_TRUE(WaitFinished());
    ASSERT_TRUE(notify_.failures.empty())
        << "range at " << begin << ": error " << notify_.failures[0].error << ", status "
        << notify_.failures[0].status;
    ASSERT_EQ(std::min<uint64_t>(begin + kRange, kSize), notify_.partBytes);
  }
  EXPECT_EQ(kSize, notify_.partBytes);
  EXPECT_EQ(expected, notify_.partCrc);
  EXPECT_LE(notify_.largestBlock, kLargestBlock);

  notify_ = RecordingNotify();
  notify_.keepBytes = false;
  ASSERT_TRUE(downloader_->DownloadUpdate("/upd/big.pack", 0, 0));
  ASSERT_TRUE(WaitFinished());
  ASSERT_TRUE(notify_.failures.empty());
  EXPECT_EQ(kSize, notify_.partBytes);
  EXPECT_EQ(expected, notify_.partCrc);
  EXPECT_GT(notify_.blocks, kSize / kLargestBlock);
  EXPECT_LE(notify_.largestBlock, kLargestBlock);
}

// Documents come whole, up to a bound: a larger answer fails its job with
// ERROR_FILE_TOO_LARGE, before its body when it announces its length, and
// as soon as it passes the bound when it does not (an encoded licence).
TEST_F(DownloaderTest, DocumentsOverTheBoundFailTheirJob) {
  const uint32_t kBound = download::CDownloader::kMaxDocumentBytes;
  const struct {
    int32_t job;
    uint32_t size;
    bool fails;
  } cases[] = {
      {download::CDownloader::eJob_UpdateXml, kBound, false},
      {download::CDownloader::eJob_UpdateXml, kBound + 1, true},
      {download::CDownloader::eJob_License, kBound + 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.job) + " " + std::to_string(c.size));
    NewDownloader(server_.Url(""));
    const std::string size = std::to_string(c.size);
    ASSERT_TRUE(c.job == download::CDownloader::eJob_License
                    ? downloader_->DownloadLicense("/gzip/" + size)
                    : downloader_->DownloadUpdateXml("/bytes/" + size));
    ASSERT_TRUE(WaitFinished());
    if (!c.fails) {
      EXPECT_EQ(c.size, notify_.data.size());
      EXPECT_TRUE(notify_.failures.empty());
      continue;
    }
    ASSERT_EQ(1u, notify_.failures.size());
    EXPECT_EQ(c.job, notify_.failures[0].job);
    EXPECT_EQ(static_cast<uint32_t>(ERROR_FILE_TOO_LARGE), notify_.failures[0].error);
    EXPECT_THAT(LogText(), HasSubstr("CDownloader: answer refused, larger than " +
                                     std::to_string(kBound) + " bytes"));
  }
}

}  // namespace
