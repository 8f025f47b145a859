/*
 * Holds the steps shared by the network tests. SetUp starts the transport's thread and opens its
 * session before it makes the recording client and attaches it. TearDown undoes this in reverse:
 * it detaches, drops the client, then posts quit and stops the thread. CreateContext, SendRequest
 * and Fetch post work through the client and then block on its recorded callbacks.
 */
#include "net/transport_fixture.h"

namespace test {

void TransportFixture::SetUp() {
  transport_.reset(new NetEx::CNetTransport(::GetModuleHandleW(nullptr)));
  // If the thread does not start within 5 s, the ASSERT leaves SetUp early with client_ still
  // null, which TearDown checks.
  ASSERT_TRUE(transport_->Start(5000));
  NetEx::NetOpenParams params;
  params.agent = "Mozilla/5.0 (Trident/7.0; rv:11.0)";
  ASSERT_TRUE(transport_->Open(params));
  client_.reset(new RecordingClient());
  client_->SetTransport(transport_.get());
}

void TransportFixture::TearDown() {
  if (client_) {
    // A test may already have stopped the transport, and then Detach can fail; a stopped transport
    // is accepted instead.
    EXPECT_TRUE(client_->Detach(RecordingClient::kWaitMs) || !transport_->Running());
  }
  client_.reset();
  if (transport_) {
    // PostQuit ends the thread's loop, and Stop then waits at most 5 s for the thread to end.
    transport_->PostQuit();
    EXPECT_TRUE(transport_->Stop(5000));
  }
  transport_.reset();
}

bool TransportFixture::CreateContext(int32_t id, const std::string& url, RecordingClient* client,
                                     const char* name, uint32_t growStep) {
  if (!client) client = client_.get();
  // The counts are taken before posting, so callbacks left over from earlier contexts cannot
  // satisfy the wait below.
  size_t createdBefore, errorsBefore;
  {
    ClientLock lock(*client);
    createdBefore = client->created.size();
    errorsBefore = client->errors.size();
  }
  std::unique_ptr<NetEx::IContextHttx> context;
  if (!transport_->NewContext(client, &context)) return false;
  if (!context->Init(id, name, url.c_str(), kTimeoutMs, growStep)) return false;
  if (!client->CreateContext(std::move(context))) return false;
  // The wait ends on either a created callback or an error. The check after it tells the two
  // apart, so an id that is already taken returns false.
  if (!client->WaitUntil([&] {
        return client->created.size() > createdBefore || client->errors.size() > errorsBefore;
      }))
    return false;
  ClientLock lock(*client);
  return client->created.size() > createdBefore;
}

bool TransportFixture::SendRequest(int32_t contextId, int32_t requestId, const std::string& path,
                                   const Setup& setup, int32_t readBlock) {
  std::unique_ptr<NetEx::IRequestHttx> request;
  if (!client_->NewRequest(&request)) return false;
  request->Setup(contextId, requestId, path.c_str(), true, NetEx::eHttxVerb_Get, 0,
                 INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES,
                 0, readBlock, false, false, nullptr, nullptr);
  // The setup callback may call Setup again, which replaces the defaults set just above.
  if (setup) setup(request.get());
  return client_->Send(std::move(request));
}

std::unique_ptr<NetEx::IRequestHttx> TransportFixture::Fetch(int32_t contextId,
                                                             const std::string& path,
                                                             const Setup& setup,
                                                             int32_t readBlock) {
  // Fetch always uses request id 1, and TakeCompleted returns the next completion, so a completion
  // left over from an earlier send would be returned here.
  if (!SendRequest(contextId, 1, path, setup, readBlock)) return nullptr;
  return client_->TakeCompleted();
}

std::string BufferText(const core::CBuffer& buffer) {
  std::string text;
  buffer.ToString(text);
  return text;
}

std::string ResponseText(NetEx::IRequestHttx* request) {
  return BufferText(request->GetResponse());
}

}  // namespace test
