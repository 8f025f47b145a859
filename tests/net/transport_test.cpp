// The transport without a server: its thread, window and session, and the
// context commands (WinInet connects only when a request is sent).
#include "net/net_transport.h"

#include <gtest/gtest.h>

#include "net/transport_fixture.h"
#include "support/servers.h"

namespace {

using NetEx::NetError;
using test::ClientLock;
using test::RecordingClient;

const char kNowhere[] = "http://127.0.0.1:1/";

class TransportTest : public test::TransportFixture {
 protected:
  // Waits until the transport has handled everything posted before.
  bool RoundTrip(RecordingClient& client) {
    size_t before;
    {
      ClientLock lock(client);
      before = client.statistics.size();
    }
    return transport_->PostCommand(NetEx::eNetTransportMsg_GetStatistics,
                                   reinterpret_cast<WPARAM>(&client), 0) &&
           client.WaitUntil([&] { return client.statistics.size() > before; });
  }
  NetError LastError(RecordingClient& client) {
    ClientLock lock(client);
    return client.errors.empty() ? NetError() : client.errors.back();
  }
};

TEST_F(TransportTest, ThreadWindowAndSession) {
  EXPECT_TRUE(transport_->Running());
  EXPECT_EQ("CNetTransport thread", transport_->Name());
  EXPECT_EQ(transport_->Window(), ::FindWindowW(L"NetTransportWndClass", nullptr));

  // Opening twice: refused, the first session stays.
  NetEx::NetOpenParams params;
  params.agent = "second";
  EXPECT_FALSE(transport_->Open(params));
  EXPECT_TRUE(transport_->IsOpen());
  EXPECT_TRUE(CreateContext(1, kNowhere));

  // A transport whose thread never ran refuses everything.
  NetEx::CNetTransport idle(::GetModuleHandleW(nullptr));
  EXPECT_FALSE(idle.Open(params));
  std::unique_ptr<NetEx::IContextHttx> context;
  EXPECT_FALSE(idle.NewContext(client_.get(), &context));
  EXPECT_FALSE(idle.SetHttpLog(std::make_unique<NetEx::NetLogSettings>()));
  RecordingClient idleClient;
  idleClient.SetTransport(&idle);
  std::unique_ptr<NetEx::IRequestHttx> request;
  EXPECT_FALSE(idleClient.NewRequest(&request));
  EXPECT_FALSE(idleClient.Detach(1000));

  // Closing the session: later commands get kind 1.
  ASSERT_TRUE(transport_->PostCommand(NetEx::eNetTransportMsg_Close, 0, 0));
  ASSERT_TRUE(transport_->PostCommand(NetEx::eNetTransportMsg_DestroyContext,
                                      reinterpret_cast<WPARAM>(client_.get()), 1));
  ASSERT_TRUE(RoundTrip(*client_));
  EXPECT_FALSE(transport_->IsOpen());
  EXPECT_FALSE(client_->DestroyContext(1));  // refused before posting
  EXPECT_EQ(NetEx::eNetError_NotOpen, LastError(*client_).kind);
  EXPECT_EQ(1u, LastError(*client_).contextId);

  HWND window = transport_->Window();
  transport_->PostQuit();
  EXPECT_TRUE(transport_->Stop(5000));
  EXPECT_FALSE(transport_->Running());
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_FALSE(client_->Detach(1000));  // nothing to detach from
}

TEST_F(TransportTest, ContextIdsAreUniquePerClient) {
  ASSERT_TRUE(CreateContext(1, kNowhere));
  EXPECT_FALSE(CreateContext(1, kNowhere));
  NetError error = LastError(*client_);
  EXPECT_EQ(NetEx::eNetError_Connect, error.kind);
  EXPECT_EQ(static_cast<uint32_t>(ERROR_INTERNET_HANDLE_EXISTS), error.code);
  EXPECT_EQ(1u, error.contextId);
  EXPECT_EQ(NetEx::kNoRequestId, error.requestId);

  RecordingClient other;
  other.SetTransport(transport_.get());
  EXPECT_TRUE(CreateContext(1, kNowhere, &other));

  // Unknown ids: kind 3, with the request's id for a request.
  ASSERT_TRUE(client_->DestroyContext(9));
  ASSERT_TRUE(SendRequest(9, 44, "/x", nullptr, 0));
  ASSERT_TRUE(client_->CancelRequest(9, 45));
  ASSERT_TRUE(client_->WaitUntil([&] { return client_->errors.size() == 4; }));
  {
    ClientLock lock(*client_);
    const struct {
      uint32_t contextId, requestId;
    } expected[] = {{9, NetEx::kNoRequestId}, {9, 44}, {9, 45}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(NetEx::eNetError_NoContext, client_->errors[i + 1].kind);
      EXPECT_EQ(expected[i].contextId, client_->errors[i + 1].contextId);
      EXPECT_EQ(expected[i].requestId, client_->errors[i + 1].requestId);
    }
  }

  // Modify: the template names the context by id.
  std::unique_ptr<NetEx::IContextHttx> templ;
  ASSERT_TRUE(transport_->NewContext(client_.get(), &templ));
  templ->Init(1, "", kNowhere, 5000, 0);
  templ->SetContextArgs("?k=v");
  ASSERT_TRUE(client_->ModifyContext(std::move(templ)));
  ASSERT_TRUE(client_->WaitUntil([&] { return client_->modified.size() == 1; }));

  // Destroying one client's context leaves the other's.
  ASSERT_TRUE(client_->DestroyContext(1));
  ASSERT_TRUE(client_->WaitUntil([&] { return client_->destroyed.size() == 1; }));
  EXPECT_TRUE(CreateContext(1, kNowhere));
  EXPECT_FALSE(CreateContext(1, kNowhere, &other));

  // Detaching closes all of a client's contexts: the id is free again.
  ASSERT_TRUE(other.Detach(RecordingClient::kWaitMs));
  EXPECT_EQ(nullptr, other.Transport());
  other.SetTransport(transport_.get());
  EXPECT_TRUE(CreateContext(1, kNowhere, &other));
  EXPECT_TRUE(other.Detach(RecordingClient::kWaitMs));
}

// What a context gives its requests, seen on requests that come back
// refused: the server part of the URL, the server's arguments, the secure
// flag of the scheme, the read block at most one grow step.
TEST_F(TransportTest, RequestsTakeTheirContextsServer) {
  const int port = test::FreePort();
  ASSERT_NE(0, port);
  const std::string server = "127.0.0.1:" + std::to_string(port);
  ASSERT_TRUE(CreateContext(1, "http://" + server + "/game/?key=1&lang=en", nullptr, "", 65536));
  ASSERT_TRUE(CreateContext(2, "https://" + server + "/", nullptr, "", 65536));
  const struct {
    int32_t context;
    const char* path;
    bool inheritArgs;
    uint32_t openFlags;
    std::string url;
    bool secure;
  } cases[] = {
      {1, "/update.xml?lang=de", true, INTERNET_FLAG_SECURE,
       "http://" + server + "/game/update.xml?key=1&lang=de", false},
      {1, "/update.xml", false, 0, "http://" + server + "/game/update.xml", false},
      {2, "/x", true, 0, "https://" + server + "/x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ASSERT_TRUE(SendRequest(c.context, 1, c.path, [&](NetEx::IRequestHttx* r) {
      r->Setup(c.context, 1, c.path, c.inheritArgs, NetEx::eHttxVerb_Get, 0, c.openFlags, 0,
               100000, false, false, nullptr, nullptr);
    }, 100000));
    std::unique_ptr<NetEx::IRequestHttx> request = client_->TakeCompleted();
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(static_cast<uint32_t>(ERROR_INTERNET_CANNOT_CONNECT), request->GetError());
    EXPECT_EQ(c.url, CUrlComponents(request->GetUrl()).Url());
    EXPECT_EQ(c.path, request->GetBaseUrl().PathAndQuery());
    EXPECT_EQ(c.secure, (request->GetOpenFlags() & INTERNET_FLAG_SECURE) != 0);
    EXPECT_EQ(65536u, request->GetReadBlock());
  }
}

TEST_F(TransportTest, EventsOfAGoneRequestAreDropped) {
  const int port = test::FreePort();
  ASSERT_NE(0, port);
  const std::string refused = "http://127.0.0.1:" + std::to_string(port) + "/";

  // An event whose value names nothing.
  auto event = std::make_unique<NetEx::NetStatusEvent>();
  event->contextValue = 0x5A5A;
  event->status = INTERNET_STATUS_REQUEST_COMPLETE;
  INTERNET_ASYNC_RESULT result = {0, ERROR_INTERNET_CANNOT_CONNECT};
  event->info.Append(&result, sizeof result);
  ASSERT_TRUE(transport_->PostObject(NetEx::eNetTransportMsg_StatusEvent, 0, std::move(event)));

  // A request whose context goes while its connection is being refused:
  // the completion that follows finds nothing.
  ASSERT_TRUE(CreateContext(1, refused));
  ASSERT_TRUE(SendRequest(1, 1, "/x", nullptr, 0));
  ASSERT_TRUE(client_->DestroyContext(1));
  ASSERT_TRUE(client_->WaitUntil([&] { return client_->destroyed.size() == 1; }));
  // The same context and request ids again: only the new request completes.
  ASSERT_TRUE(CreateContext(1, refused));
  ASSERT_TRUE(SendRequest(1, 1, "/x", nullptr, 0));
  std::unique_ptr<NetEx::IRequestHttx> request = client_->TakeCompleted();
  ASSERT_NE(nullptr, request);
  EXPECT_EQ(static_cast<uint32_t>(ERROR_INTERNET_CANNOT_CONNECT), request->GetError());
  ASSERT_TRUE(RoundTrip(*client_));
  ClientLock lock(*client_);
  EXPECT_TRUE(client_->completed.empty());
  EXPECT_TRUE(client_->errors.empty());
}

}  // namespace
