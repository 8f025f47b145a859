// Real HTTP(S) servers on 127.0.0.1 for the network tests, run as native
// Linux processes beside the test under Wine: the project's Python test
// server (tests/support/http_server.py, whose header lists its routes) and
// Debian's nginx serving a folder (tests/support/nginx.py). Each server
// lives in its own temporary folder and holds a lease on the test: it ends
// when Stop() or the destructor lets go of it, and by itself within moments
// when the test process ends in any other way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace test {

// Byte i of every pattern body of the test server: (i * 31 + i / 251) & 0xFF.
uint8_t PatternByte(uint64_t i);
// count pattern bytes starting with byte offset.
std::string PatternBytes(uint64_t offset, size_t count);

// A TCP port on 127.0.0.1 on which nothing listens (bound and released at
// once), for connections that must be refused; 0 on failure.
int FreePort();

// A file seen from both sides: the Windows path for the test, the Unix
// path for native programs.
struct TestFile {
  std::wstring path;
  std::string unixPath;
};

// Certificates made by tests/support/make_test_certs.py: a test CA and two
// server certificates signed by it, one for 127.0.0.1 and localhost, one
// for the host name "wrong.example" only.
struct TestCertificates {
  TestFile caKey, caCert, caCertDer;  // caCertDer: DER, for a certificate store
  TestFile serverKey, serverCert;
  TestFile wrongHostKey, wrongHostCert;
};

// Makes the certificates in folder (created if missing; about a second).
bool MakeTestCertificates(const std::wstring& folder, TestCertificates* out);

// What both servers share: the native process, its port and its lease.
class ServerProcess {
 public:
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // 0 while not running.
  int Port() const { return port_; }
  bool IsHttps() const { return https_; }
  // "http://127.0.0.1:PORT/path" (https when serving HTTPS); a missing
  // leading slash of path is added.
  std::string Url(const std::string& path) const;
  // Ends the server and waits until it no longer serves (up to 10 s).
  void Stop();
  // The server's own error output and start failure, for test messages.
  std::string Diagnostics() const;

 protected:
  ServerProcess();
  ~ServerProcess();

  // Starts python3 (writing no bytecode caches) with the script (a Unix
  // path), --port-file, --lease and the arguments, and waits up to 10 s
  // until it serves.
  bool Launch(const char* script, std::vector<std::string> arguments, bool https);
  std::vector<std::string> ReadLog(const std::wstring& path) const;
  const TempFolder& Folder() const { return folder_; }

 private:
  class Lease;
  TempFolder folder_;
  std::unique_ptr<Lease> lease_;
  int port_ = 0;
  bool https_ = false;
  std::string failure_;
};

// tests/support/http_server.py.
class TestHttpServer : public ServerProcess {
 public:
  struct Options {
    // Both given: serve HTTPS with this PEM certificate and key.
    std::wstring certificate, key;
  };

  bool Start(const Options& options = {});
  // One line per request, in arrival order, written as it arrives:
  // "<METHOD> <target> length=<Content-Length or -> range=<Range or ->".
  std::vector<std::string> RequestLog() const;
};

// tests/support/distributor_server.py: the test server's routes plus a
// release folder served as a distributor's server answers the launcher
// (files with byte ranges, the licence, the client update data, maintenance
// notices) and, by query argument, its misbehaviour (see the script).
class DistributorServer : public ServerProcess {
 public:
  struct Options {
    std::wstring certificate, key;
    // The port to listen on; 0: one the system chooses. A test brings a
    // server it stopped back on its old port.
    int port = 0;
  };

  bool Start(const std::wstring& releaseFolder) { return Start(releaseFolder, Options()); }
  bool Start(const std::wstring& releaseFolder, const Options& options);
  // As TestHttpServer::RequestLog.
  std::vector<std::string> RequestLog() const;
};

// Debian's nginx serving the files of a folder.
class NginxServer : public ServerProcess {
 public:
  struct Options {
    std::wstring certificate, key;
  };

  bool Start(const std::wstring& rootFolder, const Options& options = {});
  // One line per finished request: "<METHOD> <target> status=<status>
  // length=<Content-Length or -> range=<Range or ->". nginx writes a line
  // just after its answer, so a client may see the answer first; after
  // Stop() the log is complete (it stays readable until destruction).
  std::vector<std::string> AccessLog() const;
};

}  // namespace test
