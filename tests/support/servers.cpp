/*
 * Starts the Python test servers and nginx as native python3 processes and learns their ports from
 * a port file. Each server is kept alive by a TCP connection to its control port, the lease.
 * Launch deletes the old port file, starts the script, waits for the file, parses both ports and
 * connects the lease. Stop shuts the lease's sending side and waits for the server to close. The
 * subclasses only build each script's arguments and name the log that ReadLog splits into lines.
 */
#include "support/servers.h"

// Before windows.h, which native_process.h brings.
#include <winsock2.h>

#include <cstdio>

#include "core/text.h"
#include "support/native_process.h"
#include "test_paths.h"

namespace test {

namespace {

const DWORD kStartMs = 10000;
const DWORD kStopMs = 10000;
const DWORD kCertificatesMs = 60000;

// Winsock is started once per process on first use; the static keeps the result, so a failed
// startup stays failed for every later call.
bool WinsockReady() {
  static const bool ready = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

sockaddr_in Loopback(int port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = ::htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  return address;
}

// Closes a socket with the scope.
class ScopedSocket {
 public:
  explicit ScopedSocket(SOCKET s) : socket_(s) {}
  ~ScopedSocket() {
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
  }
  ScopedSocket(const ScopedSocket&) = delete;
  ScopedSocket& operator=(const ScopedSocket&) = delete;
  SOCKET Get() const { return socket_; }
  // Hands the socket on and leaves INVALID_SOCKET behind, so the destructor no longer closes it.
  SOCKET Release() {
    SOCKET s = socket_;
    socket_ = INVALID_SOCKET;
    return s;
  }

 private:
  SOCKET socket_;
};

// Both servers take "--cert PEM --key PEM" to serve HTTPS.
bool AddCertificate(const std::wstring& certificate, const std::wstring& key,
                    std::vector<std::string>* arguments) {
  // Only an empty certificate path means plain HTTP; the key is passed on as given, and the return
  // value becomes the server's https flag.
  if (certificate.empty()) return false;
  arguments->insert(arguments->end(),
                    {"--cert", UnixPath(certificate), "--key", UnixPath(key)});
  return true;
}

}  // namespace

// For example i = 300: 300 * 31 = 9300, plus 300 / 251 = 1, gives 9301, whose low byte is 85.
uint8_t PatternByte(uint64_t i) { return static_cast<uint8_t>((i * 31 + i / 251) & 0xFF); }

std::string PatternBytes(uint64_t offset, size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(PatternByte(offset + i));
  return bytes;
}

int FreePort() {
  if (!WinsockReady()) return 0;
  // Binding to port 0 makes the system pick an unused port, getsockname reads it back, and the
  // socket closes on return, leaving that port without a listener.
  ScopedSocket probe(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address = Loopback(0);
  int size = sizeof address;
  if (probe.Get() == INVALID_SOCKET ||
      ::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return 0;
  return ::ntohs(address.sin_port);
}

bool MakeTestCertificates(const std::wstring& folder, TestCertificates* out) {
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const std::string unixFolder = UnixPath(folder);
  const std::wstring done = folder + L"\\certs.done";
  ::DeleteFileW(done.c_str());
  std::string outcome;
  // The script must finish within 60 s and write a done file whose text starts with "ok"; in any
  // other case out is left untouched.
  if (unixFolder.empty() ||
      !StartNativeProgram(NATIVE_PYTHON_PATH,
                          {"-B", MAKE_TEST_CERTS_SCRIPT, unixFolder, "--openssl", OPENSSL_PROGRAM,
                           "--done-file", unixFolder + "/certs.done"},
                          folder + L"\\certs.log") ||
      !WaitForFile(done, kCertificatesMs, &outcome) || outcome.compare(0, 2, "ok") != 0)
    return false;
  auto file = [&](const char* name) {
    return TestFile{folder + L"\\" + core::Utf8ToWide(name), unixFolder + "/" + name};
  };
  out->caKey = file("ca.key");
  out->caCert = file("ca.pem");
  out->caCertDer = file("ca.der");
  out->serverKey = file("server.key");
  out->serverCert = file("server.pem");
  out->wrongHostKey = file("wrong.key");
  out->wrongHostCert = file("wrong.pem");
  return true;
}

// The control connection the server runs on: it quits when this closes.
class ServerProcess::Lease {
 public:
  explicit Lease(SOCKET s) : socket_(s) {}

  // Lets go and waits until the server, done, closes its end.
  void Release(DWORD timeoutMs) {
    ::shutdown(socket_.Get(), SD_SEND);
    ::setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVTIMEO,
                 reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
    char ignored[64];
    // Ends when the server closes its end (recv returns 0) or when no data arrives within
    // timeoutMs (recv fails).
    while (::recv(socket_.Get(), ignored, sizeof ignored, 0) > 0) {
    }
  }

 private:
  ScopedSocket socket_;
};

ServerProcess::ServerProcess() = default;

ServerProcess::~ServerProcess() { Stop(); }

std::string ServerProcess::Url(const std::string& path) const {
  std::string url = std::string(https_ ? "https" : "http") + "://127.0.0.1:" +
                    std::to_string(port_);
  if (path.empty() || path[0] != '/') url += '/';
  return url + path;
}

void ServerProcess::Stop() {
  if (lease_) lease_->Release(kStopMs);
  lease_.reset();
  // Port() reads 0 after this; https_ and failure_ keep their last values.
  port_ = 0;
}

std::string ServerProcess::Diagnostics() const {
  return failure_ + "\nserver output:\n" + ReadFileBytes(folder_ / L"server.err");
}

bool ServerProcess::Launch(const char* script, std::vector<std::string> arguments, bool https) {
  // Releasing any earlier lease first lets the same object start a server again.
  Stop();
  // The old port file is removed so that WaitForFile cannot read the ports of an earlier server.
  const std::wstring portFile = folder_ / L"port";
  ::DeleteFileW(portFile.c_str());
  const std::string unixFolder = UnixPath(folder_.Path());
  // python3 gets -B before the script, and the port file and lease options come before the
  // caller's arguments.
  arguments.insert(arguments.begin(),
                   {"-B", script, "--port-file", unixFolder + "/port", "--lease"});
  if (unixFolder.empty() || !WinsockReady()) {
    failure_ = "no Unix path for the server folder, or no Winsock";
    return false;
  }
  if (!StartNativeProgram(NATIVE_PYTHON_PATH, arguments, folder_ / L"server.err")) {
    failure_ = "python3 did not start: error " + std::to_string(::GetLastError());
    return false;
  }
  std::string text;
  if (!WaitForFile(portFile, kStartMs, &text)) {
    failure_ = "the server wrote no port within 10 s";
    return false;
  }
  int port = 0, control = 0;
  // The port file holds two numbers, the served port and the control port, for example "41234
  // 41235"; both must be positive.
  if (std::sscanf(text.c_str(), "%d %d", &port, &control) != 2 || port <= 0 || control <= 0) {
    failure_ = "the server did not start: " + text;
    return false;
  }
  ScopedSocket lease(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address = Loopback(control);
  if (lease.Get() == INVALID_SOCKET ||
      ::connect(lease.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Without a lease the server ends by itself a little later.
    failure_ = "no lease on the server: error " + std::to_string(::WSAGetLastError());
    return false;
  }
  // The lease takes the socket over; on every earlier return the ScopedSocket closed it instead.
  lease_.reset(new Lease(lease.Release()));
  port_ = port;
  https_ = https;
  return true;
}

std::vector<std::string> ServerProcess::ReadLog(const std::wstring& path) const {
  std::vector<std::string> lines;
  const std::string bytes = ReadFileBytes(path);
  size_t start = 0;
  // Splits on newlines and drops a trailing carriage return. "a\r\nb\n" gives {"a", "b"}, because
  // a final newline leaves start at the end; blank lines in the middle stay as empty strings.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool TestHttpServer::Start(const Options& options) {
  std::vector<std::string> arguments = {"--log",
                                        UnixPath(Folder().Path()) + "/requests.log"};
  const bool https = AddCertificate(options.certificate, options.key, &arguments);
  return Launch(HTTP_SERVER_SCRIPT, arguments, https);
}

std::vector<std::string> TestHttpServer::RequestLog() const {
  return ReadLog(Folder() / L"requests.log");
}

bool DistributorServer::Start(const std::wstring& releaseFolder, const Options& options) {
  std::vector<std::string> arguments = {"--root", UnixPath(releaseFolder), "--log",
                                        UnixPath(Folder().Path()) + "/requests.log"};
  const bool https = AddCertificate(options.certificate, options.key, &arguments);
  // Port 0 leaves --port out, so no port is forced.
  if (options.port) arguments.insert(arguments.end(), {"--port", std::to_string(options.port)});
  return Launch(DISTRIBUTOR_SERVER_SCRIPT, arguments, https);
}

std::vector<std::string> DistributorServer::RequestLog() const {
  return ReadLog(Folder() / L"requests.log");
}

bool NginxServer::Start(const std::wstring& rootFolder, const Options& options) {
  std::vector<std::string> arguments = {"--root", UnixPath(rootFolder), "--work",
                                        UnixPath(Folder().Path()) + "/nginx", "--nginx",
                                        NGINX_PROGRAM};
  const bool https = AddCertificate(options.certificate, options.key, &arguments);
  return Launch(NGINX_SCRIPT, arguments, https);
}

std::vector<std::string> NginxServer::AccessLog() const {
  // nginx's log lies in the nginx work folder that Start passes as --work.
  return ReadLog(Folder() / L"nginx\\access.log");
}

}  // namespace test
