// One HTTP exchange: what to send (verb, URL, headers, body, flags) and what
// came back (status, headers, body, error). The client fills a request and
// sends it; the transport drives it and hands it back through
// CNetClient::OnRequestComplete, after which the client owns it again.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <string>

#include "core/buffer.h"
#include "net/internet_handle.h"
#include "net/url_components.h"

namespace NetEx {

enum HttxVerb : uint32_t { eHttxVerb_Get = 0, eHttxVerb_Post = 1, eHttxVerb_Delete = 2, eHttxVerb_Head = 3 };

// Stages of a request.
enum HttxStage : uint32_t {
  eHttxStage_New = 0,
  eHttxStage_Opened = 1,
  eHttxStage_Sent = 2,
  eHttxStage_Reading = 3,
  eHttxStage_Done = 4,
};

// result: a WinInet step failed (the code is in GetError).
const uint32_t kHttxResultFailed = 4;

class IRequestHttx {
 public:
  virtual ~IRequestHttx() = default;

  virtual int32_t GetContextId() const = 0;
  virtual int32_t GetId() const = 0;
  virtual const CUrlComponents& GetUrl() const = 0;
  virtual const CUrlComponents& GetBaseUrl() const = 0;
  virtual uint32_t GetVerb() const = 0;
  virtual uint32_t GetTimeout() const = 0;
  virtual uint32_t GetOpenFlags() const = 0;
  virtual uint32_t GetSecurityFlags() const = 0;
  virtual uint32_t GetCycleBytes() const = 0;
  virtual uint32_t GetResponseSize() const = 0;
  // Body bytes read so far, those a streamed request handed on included.
  virtual uint64_t GetReceived() const = 0;
  virtual bool IsStreamed() const = 0;
  virtual const core::CBuffer& GetHeaders() const = 0;
  virtual const core::CBuffer& GetBody() const = 0;
  // The Location of a 3xx answer, without a terminating zero.
  virtual const core::CBuffer& GetLocation() const = 0;
  // Header texts as sent and as received, each ending in two zero bytes.
  virtual const core::CBuffer& GetRequestHeaders() const = 0;
  virtual const core::CBuffer& GetResponseHeaders() const = 0;
  // The answer's body; the owner may take its block (CBuffer::Take).
  virtual core::CBuffer& GetResponse() = 0;
  virtual const std::string& GetExtraHeader() const = 0;
  virtual uint32_t GetResult() const = 0;
  virtual uint32_t GetStatus() const = 0;
  virtual uint32_t GetError() const = 0;
  virtual bool IsRedirect() const = 0;
  virtual uint32_t GetRedirects() const = 0;
  virtual uint32_t GetReadBlock() const = 0;
  virtual bool IsAdaptiveBlock() const = 0;
  virtual uint32_t GetUserValue() const = 0;

  virtual void SetIds(int32_t contextId, int32_t id) = 0;
  virtual bool SetBaseUrl(const char* text) = 0;
  // Also sets the base URL when that is still empty.
  virtual bool SetRequestUrl(const char* text) = 0;
  // readBlock -1: adaptive, starting at 8192 bytes; 0: all free space of the
  // response buffer. Empty mask strings are ignored.
  virtual bool Setup(int32_t contextId, int32_t id, const char* url, bool inheritArgs, uint32_t verb,
                     uint32_t timeout, uint32_t openFlags, uint32_t securityFlags, int32_t readBlock,
                     bool queryRequestHeaders, bool queryResponseHeaders, const char* maskPattern,
                     const char* maskReplacement) = 0;
  virtual void SetRequestArgs(const char* query) = 0;
  virtual void SetUserValue(uint32_t value) = 0;
  // A streamed request's body is taken by the client as it arrives: in
  // every OnRequestProgress the client takes GetResponse()'s bytes (Take
  // or Clear), and the transport keeps no more than one reading step of
  // the body. Other requests collect the whole body.
  virtual void SetStreamed(bool streamed) = 0;
  // A body longer than this fails the request with ERROR_FILE_TOO_LARGE,
  // before it is read when the answer announces its length; 0: no bound.
  virtual void SetMaxResponse(uint32_t bytes) = 0;
  // The client's own header text (its cookie line), CR LF included.
  virtual void SetExtraHeader(const char* text) = 0;
  // One header line; the caller supplies the CR LF.
  virtual void AddHeader(const char* line) = 0;
  // "Range: bytes=begin-(begin+length)", or an open range for length 0.
  virtual void AddRange(uint32_t begin, uint32_t length) = 0;
  virtual void AddContentLength(uint32_t length) = 0;
  // A multipart body: the given boundary, or a generated one for null or
  // empty text; adds the Content-Type header. False for a second boundary
  // or one with characters a header cannot carry.
  virtual bool SetBoundary(const char* text) = 0;
  virtual void AddBody(const void* data, uint32_t length) = 0;
  virtual void TakeBody(core::CBuffer& body) = 0;
  // The heading of one part; its data follow with AddBody, then the
  // caller's CR LF. False without a boundary, name or type, for a text
  // with CR, LF or a double quote, or a heading over 1023 characters.
  virtual bool AddPart(const char* name, const char* fileName, const char* contentType) = 0;
  virtual bool EndParts() = 0;
};

class CContextHttx;
class CHttxTransport;

class CRequestHttx : public IRequestHttx {
 public:
  CRequestHttx();
  // A copy of what to send (see the copy rules in the definition).
  explicit CRequestHttx(const CRequestHttx& from);
  ~CRequestHttx() override;
  CRequestHttx& operator=(const CRequestHttx&) = delete;

  int32_t GetContextId() const override { return contextId_; }
  int32_t GetId() const override { return id_; }
  const CUrlComponents& GetUrl() const override { return url_; }
  const CUrlComponents& GetBaseUrl() const override { return baseUrl_; }
  uint32_t GetVerb() const override { return verb_; }
  uint32_t GetTimeout() const override { return timeout_; }
  uint32_t GetOpenFlags() const override { return openFlags_; }
  uint32_t GetSecurityFlags() const override { return securityFlags_; }
  uint32_t GetCycleBytes() const override { return cycleBytes_; }
  uint32_t GetResponseSize() const override { return response_.Size(); }
  uint64_t GetReceived() const override { return received_; }
  bool IsStreamed() const override { return streamed_; }
  const core::CBuffer& GetHeaders() const override { return headers_; }
  const core::CBuffer& GetBody() const override { return body_; }
  const core::CBuffer& GetLocation() const override { return location_; }
  const core::CBuffer& GetRequestHeaders() const override { return requestHeaders_; }
  const core::CBuffer& GetResponseHeaders() const override { return responseHeaders_; }
  core::CBuffer& GetResponse() override { return response_; }
  const std::string& GetExtraHeader() const override { return extraHeader_; }
  uint32_t GetResult() const override { return result_; }
  uint32_t GetStatus() const override { return status_; }
  uint32_t GetError() const override { return error_; }
  bool IsRedirect() const override { return status_ >= 300 && status_ <= 399; }
  uint32_t GetRedirects() const override { return redirects_; }
  uint32_t GetReadBlock() const override { return readBlock_; }
  bool IsAdaptiveBlock() const override { return adaptiveBlock_ != 0; }
  uint32_t GetUserValue() const override { return userValue_; }

  void SetIds(int32_t contextId, int32_t id) override;
  bool SetBaseUrl(const char* text) override;
  bool SetRequestUrl(const char* text) override;
  bool Setup(int32_t contextId, int32_t id, const char* url, bool inheritArgs, uint32_t verb,
             uint32_t timeout, uint32_t openFlags, uint32_t securityFlags, int32_t readBlock,
             bool queryRequestHeaders, bool queryResponseHeaders, const char* maskPattern,
             const char* maskReplacement) override;
  void SetRequestArgs(const char* query) override;
  void SetUserValue(uint32_t value) override { userValue_ = value; }
  void SetStreamed(bool streamed) override { streamed_ = streamed; }
  void SetMaxResponse(uint32_t bytes) override { maxResponse_ = bytes; }
  void SetExtraHeader(const char* text) override;
  void AddHeader(const char* line) override;
  void AddRange(uint32_t begin, uint32_t length) override;
  void AddContentLength(uint32_t length) override;
  bool SetBoundary(const char* text) override;
  void AddBody(const void* data, uint32_t length) override;
  void TakeBody(core::CBuffer& body) override;
  bool AddPart(const char* name, const char* fileName, const char* contentType) override;
  bool EndParts() override;

  const std::string& GetBoundary() const { return boundary_; }
  uint32_t GetStage() const { return stage_; }

 private:
  friend class CContextHttx;
  friend class CHttxTransport;

  // What a WinInet call still holds of this request.
  enum Pending : uint32_t {
    ePending_None = 0,
    ePending_WinInet = 1,  // a send, query or read of WinInet is outstanding
    ePending_Resume = 2,   // the transport posted itself a resume of the reading
  };

  void AppendText(core::CBuffer& buffer, const std::string& text);

  CContextHttx* context_ = nullptr;
  CInternetHandle handle_;
  uint32_t stage_ = eHttxStage_New;
  DWORD available_ = 0;
  INTERNET_BUFFERSA read_;
  int32_t contextId_ = -1;
  int32_t id_ = -1;
  CUrlComponents baseUrl_;
  CUrlComponents url_;
  uint8_t inheritArgs_ = 1;
  uint32_t verb_ = eHttxVerb_Get;
  uint32_t timeout_ = 0;
  uint32_t openFlags_ = 0;
  uint32_t securityFlags_ = 0;
  uint32_t cycleBytes_ = 0;
  core::CBuffer headers_;
  core::CBuffer body_;
  core::CBuffer location_;
  std::string extraHeader_;
  uint8_t queryRequestHeaders_ = 0;
  uint8_t queryResponseHeaders_ = 0;
  core::CBuffer requestHeaders_;
  core::CBuffer responseHeaders_;
  core::CBuffer response_;
  uint64_t received_ = 0;
  core::CBuffer readBuffer_;  // a streamed request's reads land here
  bool streamed_ = false;
  uint32_t maxResponse_ = 0;
  uint32_t redirects_ = 0;
  uint32_t userValue_ = 0;
  std::string boundary_;
  std::string maskPattern_;
  std::string maskReplacement_;
  uint32_t readBlock_ = 0;
  uint8_t adaptiveBlock_ = 0;
  int64_t readStart_ = 0;
  uint32_t result_ = 0;
  uint32_t status_ = 0;
  uint32_t error_ = 0;

  // Transport bookkeeping: the status-callback value that names this
  // request (never reused), what is outstanding, whether the connection
  // was reported closed, and how often it was sent again.
  DWORD_PTR callbackValue_ = 0;
  std::string sendHeaders_;  // headers and extraHeader as sent
  uint64_t announcedLength_ = 0;  // Content-Length of the body, 0 unknown
  uint32_t pending_ = ePending_None;
  bool connectionClosed_ = false;
  uint32_t resends_ = 0;
};

}  // namespace NetEx
