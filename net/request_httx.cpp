/*
 * Builds the sending side of a CRequestHttx: ids, request and base URL, verb, flags and read-block
 * mode, header lines appended as CR LF text to headers_, and a body that is either raw bytes or
 * multipart/form-data parts. A multipart body needs SetBoundary first, which also writes the
 * Content-Type header. Each AddPart then writes one part heading, the caller appends the data and
 * CR LF, and EndParts writes the closing delimiter. The copy constructor duplicates only these
 * inputs, so a filled request can serve as a template for the next.
 */
#include "net/request_httx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace NetEx {
namespace {

const uint32_t kAdaptiveStartBlock = 8192;
const size_t kMaxPartHeading = 1023;

// Keeps the source's growth granularity and copies its bytes; an empty source leaves the target
// empty.
void CopyBuffer(const core::CBuffer& from, core::CBuffer& to) {
  to.SetGranularity(from.Granularity());
  if (from.Size()) to.Append(from.Data(), from.Size());
}

// Text that goes into a header line or a quoted part parameter.
bool HeaderSafe(const char* text) { return !std::strpbrk(text, "\r\n\""); }

// The mixing of a generated boundary's numbers.
uint32_t Mix(uint32_t x) {
  // The multiply and xor-shift steps spread rand()'s bits over all 32 bits; unsigned arithmetic
  // wraps modulo 2^32.
  x *= 1025;
  x ^= x >> 6;
  x *= 9;
  x ^= x >> 11;
  x *= 32769;
  return x;
}

}  // namespace

CRequestHttx::CRequestHttx() {
  // WinInet accepts an INTERNET_BUFFERSA only with dwStructSize set to its size; every other field
  // starts at zero.
  std::memset(&read_, 0, sizeof read_);
  read_.dwStructSize = sizeof read_;
}

// Copies what to send and the chain's bookkeeping; the answer, the boundary
// and the transport's state start empty.
CRequestHttx::CRequestHttx(const CRequestHttx& from) : CRequestHttx() {
  contextId_ = from.contextId_;
  id_ = from.id_;
  baseUrl_ = from.baseUrl_;
  url_ = from.url_;
  inheritArgs_ = from.inheritArgs_;
  verb_ = from.verb_;
  timeout_ = from.timeout_;
  openFlags_ = from.openFlags_;
  securityFlags_ = from.securityFlags_;
  readBlock_ = from.readBlock_;
  adaptiveBlock_ = from.adaptiveBlock_;
  queryRequestHeaders_ = from.queryRequestHeaders_;
  queryResponseHeaders_ = from.queryResponseHeaders_;
  redirects_ = from.redirects_;
  userValue_ = from.userValue_;
  streamed_ = from.streamed_;
  maxResponse_ = from.maxResponse_;
  maskPattern_ = from.maskPattern_;
  maskReplacement_ = from.maskReplacement_;
  extraHeader_ = from.extraHeader_;
  // Buffers are copied byte by byte, so the copy owns its own headers and body.
  CopyBuffer(from.headers_, headers_);
  CopyBuffer(from.body_, body_);
}

CRequestHttx::~CRequestHttx() = default;

void CRequestHttx::AppendText(core::CBuffer& buffer, const std::string& text) {
  // Empty text appends nothing; the length is narrowed to 32 bits for CBuffer::Append.
  if (!text.empty()) buffer.Append(text.data(), static_cast<uint32_t>(text.size()));
}

void CRequestHttx::SetIds(int32_t contextId, int32_t id) {
  contextId_ = contextId;
  id_ = id;
}

bool CRequestHttx::SetBaseUrl(const char* text) { return baseUrl_.SetUrl(text); }

bool CRequestHttx::SetRequestUrl(const char* text) {
  const bool set = url_.SetUrl(text);
  // Only an empty base is filled, so a base set earlier through SetBaseUrl is kept; the result
  // reports the request URL alone.
  if (baseUrl_.IsEmpty()) baseUrl_.SetUrl(text);
  return set;
}

bool CRequestHttx::Setup(int32_t contextId, int32_t id, const char* url, bool inheritArgs,
                         uint32_t verb, uint32_t timeout, uint32_t openFlags,
                         uint32_t securityFlags, int32_t readBlock, bool queryRequestHeaders,
                         bool queryResponseHeaders, const char* maskPattern,
                         const char* maskReplacement) {
  SetIds(contextId, id);
  // A URL that fails to parse does not stop the rest of the setup; only the return value reports
  // it.
  const bool set = SetRequestUrl(url);
  inheritArgs_ = inheritArgs ? 1 : 0;
  verb_ = verb;
  timeout_ = timeout;
  openFlags_ = openFlags;
  securityFlags_ = securityFlags;
  if (readBlock == -1) {
    adaptiveBlock_ = 1;
    readBlock_ = kAdaptiveStartBlock;
  } else {
    adaptiveBlock_ = 0;
    readBlock_ = static_cast<uint32_t>(readBlock);
  }
  queryRequestHeaders_ = queryRequestHeaders ? 1 : 0;
  queryResponseHeaders_ = queryResponseHeaders ? 1 : 0;
  // Null or empty mask text keeps the strings already there, so a copied template's masks survive.
  if (maskPattern && *maskPattern) maskPattern_ = maskPattern;
  if (maskReplacement && *maskReplacement) maskReplacement_ = maskReplacement;
  return set;
}

void CRequestHttx::SetRequestArgs(const char* query) { url_.SetArgs(query); }

void CRequestHttx::SetExtraHeader(const char* text) {
  if (text && *text) extraHeader_ = text;
}

void CRequestHttx::AddHeader(const char* line) {
  if (line && *line) AppendText(headers_, line);
}

void CRequestHttx::AddRange(uint32_t begin, uint32_t length) {
  char line[64];
  // With begin 100 and length 50 the line is "Range: bytes=100-150"; the end is summed in 64 bits,
  // so it cannot wrap.
  if (length)
    std::snprintf(line, sizeof line, "Range: bytes=%lu-%llu\r\n", static_cast<unsigned long>(begin),
                  static_cast<unsigned long long>(begin) + length);
  else
    std::snprintf(line, sizeof line, "Range: bytes=%lu-\r\n", static_cast<unsigned long>(begin));
  AppendText(headers_, line);
}

void CRequestHttx::AddContentLength(uint32_t length) {
  char line[48];
  std::snprintf(line, sizeof line, "Content-Length: %lu\r\n", static_cast<unsigned long>(length));
  AppendText(headers_, line);
}

bool CRequestHttx::SetBoundary(const char* text) {
  // Only one boundary per request; a second call fails without touching the headers.
  if (!boundary_.empty()) return false;
  if (text && *text) {
    if (!HeaderSafe(text)) return false;
    boundary_ = text;
  } else {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const uint32_t first = Mix(static_cast<uint32_t>(std::rand()));
    const uint32_t second = Mix(static_cast<uint32_t>(std::rand()));
    // The generated text is "block" followed by two decimal numbers of at most 10 digits each, at
    // most 26 bytes with the zero, so 40 bytes are enough.
    char generated[40];
    std::snprintf(generated, sizeof generated, "block%lu%lu", static_cast<unsigned long>(first),
                  static_cast<unsigned long>(second));
    boundary_ = generated;
  }
  // Given or generated, the boundary is announced by this one header line.
  AppendText(headers_, "Content-Type: multipart/form-data; boundary=" + boundary_ + "\r\n");
  return true;
}

void CRequestHttx::AddBody(const void* data, uint32_t length) {
  if (data && length) body_.Append(data, length);
}

void CRequestHttx::TakeBody(core::CBuffer& body) { body_.Take(body); }

bool CRequestHttx::AddPart(const char* name, const char* fileName, const char* contentType) {
  // All checks come before anything is written, so a refused part leaves the body unchanged.
  if (boundary_.empty() || !name || !*name || !contentType || !*contentType) return false;
  if (!HeaderSafe(name) || !HeaderSafe(contentType) || (fileName && !HeaderSafe(fileName)))
    return false;
  std::string heading = "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + name + "\"";
  // A null fileName leaves the parameter out; an empty one still writes filename="".
  if (fileName) heading += std::string("; filename=\"") + fileName + "\"";
  heading += std::string("\r\nContent-Type: ") + contentType + "\r\n\r\n";
  // The limit counts the whole heading, boundary and CR LFs included; a heading over 1023
  // characters appends nothing.
  if (heading.size() > kMaxPartHeading) return false;
  AppendText(body_, heading);
  return true;
}

bool CRequestHttx::EndParts() {
  if (boundary_.empty()) return false;
  // The closing delimiter is the boundary between two leading and two trailing dashes, followed by
  // two CR LFs.
  AppendText(body_, "--" + boundary_ + "--\r\n\r\n");
  return true;
}

}  // namespace NetEx
