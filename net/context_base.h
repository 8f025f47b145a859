// A connection context: one server of one client, with its id, name, base
// URL, byte counters and request log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/log/cypher_log.h"
#include "net/url_components.h"

namespace NetEx {

class CNetClient;
class CHttxTransport;

class IContextBase {
 public:
  virtual ~IContextBase() = default;
  virtual int32_t GetId() const = 0;
  virtual const std::string& GetName() const = 0;
  virtual const CUrlComponents& GetUrl() const = 0;
};

// Adds bytes to a counter of the transport.
struct CountHook {
  void* object = nullptr;
  void (*add)(void* object, uint64_t bytes) = nullptr;
  void operator()(uint64_t bytes) const {
    if (add) add(object, bytes);
  }
};

class CContextBase : public virtual IContextBase {
 public:
  CContextBase() = default;
  ~CContextBase() override = default;
  CContextBase(const CContextBase&) = delete;
  CContextBase& operator=(const CContextBase&) = delete;

  // Deletes the request log and clears the byte counters.
  virtual void Close();

  int32_t GetId() const override { return id_; }
  const std::string& GetName() const override { return name_; }
  const CUrlComponents& GetUrl() const override { return url_; }

  CNetClient* Client() const { return client_; }
  uint64_t BytesSent() const { return bytesSent_; }
  uint64_t BytesReceived() const { return bytesReceived_; }
  void SetCountHooks(CountHook sent, CountHook received) {
    sentHook_ = sent;
    receivedHook_ = received;
  }

 protected:
  void CountSent(uint64_t bytes) {
    bytesSent_ += bytes;
    sentHook_(bytes);
  }
  void CountReceived(uint64_t bytes) {
    bytesReceived_ += bytes;
    receivedHook_(bytes);
  }

  CNetClient* client_ = nullptr;
  CHttxTransport* transport_ = nullptr;
  std::unique_ptr<core::CCypherLog> log_;
  int32_t id_ = 0;
  std::string name_;
  CUrlComponents url_;
  uint64_t bytesSent_ = 0;
  uint64_t bytesReceived_ = 0;
  CountHook sentHook_;
  CountHook receivedHook_;
};

}  // namespace NetEx
