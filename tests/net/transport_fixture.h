// A started transport with an open session and a recording client, and the
// steps every network test takes: make a context, send a request, wait.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/net_transport.h"
#include "net/recording_client.h"

namespace test {

class TransportFixture : public ::testing::Test {
 protected:
  // Grow step and time-out of the downloader's context.
  static constexpr uint32_t kGrowStep = 4 * 1024 * 1024;
  static constexpr uint32_t kTimeoutMs = 15000;

  void SetUp() override;
  void TearDown() override;

  // Creates context id on the server of url for client (default client_)
  // and waits for the answer; true when OnContextCreated came.
  bool CreateContext(int32_t id, const std::string& url, RecordingClient* client = nullptr,
                     const char* name = "test", uint32_t growStep = kGrowStep);
  // A new request for context id with path, set up by setup (may be null),
  // sent, and waited for; null when it did not come back in time.
  using Setup = std::function<void(NetEx::IRequestHttx*)>;
  std::unique_ptr<NetEx::IRequestHttx> Fetch(int32_t contextId, const std::string& path,
                                             const Setup& setup = nullptr,
                                             int32_t readBlock = 0);
  // Sends without waiting; false when the client refused.
  bool SendRequest(int32_t contextId, int32_t requestId, const std::string& path,
                   const Setup& setup, int32_t readBlock);

  std::unique_ptr<NetEx::CNetTransport> transport_;
  std::unique_ptr<RecordingClient> client_;
};

// The response body as a string.
std::string ResponseText(NetEx::IRequestHttx* request);
// A buffer's bytes as a string.
std::string BufferText(const core::CBuffer& buffer);

}  // namespace test
