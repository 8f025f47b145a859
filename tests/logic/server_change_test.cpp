// Changing servers after a request gave up, against a scripted server
// selection and the real message box on a dialog without a window: the
// next server, the data update servers, the typed server and the retry box
// in their order.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "logic/box_fixture.h"
#include "logic/server_change.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

// The selection answers from scripts: each call of SelectNextServer takes
// the next server (empty: depleted, after which the list starts again with
// its first), each SelectDataUpdateServer the next answer.
class ScriptedSelection : public IServerSelection {
 public:
  bool SelectNextServer() override {
    if (servers.empty()) return false;
    const std::string next = servers.front();
    servers.pop_front();
    if (next.empty()) {
      selected = first;
      return false;
    }
    selected = next;
    return true;
  }
  std::string SelectedServer() const override { return selected; }
  std::string TypedServer() const override { return typed; }
  bool SelectionInitialized() const override { return true; }
  bool SelectDataUpdateServer() override {
    if (dataServers.empty()) return false;
    const bool next = dataServers.front();
    dataServers.pop_front();
    return next;
  }
  bool RequestClientUpdateData() override {
    ++dataRequests;
    return true;
  }
  bool AskLoginUrl() const override { return askLoginUrl; }
  bool TakeClientUpdateData(const std::string& body) override { return body == "changed"; }

  std::deque<std::string> servers;
  std::deque<bool> dataServers;
  std::string first = "http://127.0.0.1:1/";
  std::string selected = first;
  std::string typed;
  bool askLoginUrl = false;
  int dataRequests = 0;
};

class FakeTexts : public ITextItems {
 public:
  void SetTextItem(int, const TextItem&, std::initializer_list<TextItem>) override {}
  void SetEditCaptionString(int number) override { caption = number; }
  int caption = 0;
};

class ServerChangeTest : public BoxFixture {
 protected:
  ServerChangeTest() : BoxFixture(&change_), change_(context_) {
    context_.runMode.mode = core::rmUpdate;
    view_.Offer({skin::kCtlMbListBox, skin::kCtlMbListBoxError, skin::kCtlMboxRetry,
                 skin::kCtlMboxCancel, skin::kCtlMboxOk, skin::kCtlMboxEdit});
    view_.steps = {skin::kStepDownload};
    change_.SetNeighbours({&view_, &update_, &server_, &selection_, &texts_, &box_});
  }

  FakeTexts texts_;
  ScriptedSelection selection_;
  CServerChange change_;
};

// Two servers that both fail, no data update server, no typed server: the
// second takes the request after the first; then the first is selected
// again and the retry box shows, whose Retry starts the request there.
TEST_F(ServerChangeTest, TheNextServerThenTheRetryBoxOnTheFirst) {
  selection_.servers = {"http://127.0.0.1:2/", ""};
  change_.OnGaveUp(kBoxRetryFile, L"Network error");
  EXPECT_EQ(update_.retried, std::vector<int>{kBoxRetryFile});
  EXPECT_TRUE(view_.boxes.empty());

  change_.OnGaveUp(kBoxRetryFile, L"Network error again");
  ASSERT_EQ(view_.LastStep(), skin::kStepMessageBox);
  EXPECT_EQ(selection_.SelectedServer(), selection_.first);
  EXPECT_EQ(server_.serverUses, 2);
  EXPECT_EQ(box_.Kind(), kBoxRetryFile);
  EXPECT_EQ(view_.listLines[skin::kCtlMbListBoxError].front(), L"Network error again");
  box_.OnRetry();
  EXPECT_EQ(update_.retried, (std::vector<int>{kBoxRetryFile, kBoxRetryFile}));
  EXPECT_EQ(view_.LastStep(), skin::kStepDownload);
}

// Fresh client update data that changes nothing leads to the next data
// update server at once; data that names other servers restarts the
// request on them.
TEST_F(ServerChangeTest, DataUpdateServersAreAskedOneAfterTheOther) {
  selection_.servers = {""};
  selection_.dataServers = {true, true};
  change_.OnGaveUp(kBoxRetryManifest, L"Network error");
  EXPECT_EQ(selection_.dataRequests, 1);
  change_.OnClientUpdateData("unchanged");
  EXPECT_EQ(selection_.dataRequests, 2);
  EXPECT_TRUE(update_.retried.empty());

  selection_.servers = {"http://127.0.0.1:3/"};
  change_.OnClientUpdateData("changed");
  EXPECT_EQ(update_.retried, std::vector<int>{kBoxRetryManifest});
  EXPECT_EQ(selection_.SelectedServer(), "http://127.0.0.1:3/");
}

// With askLoginURL the player is asked for a server: the prompt with its
// field and caption; a typed server that failed shows in the field and is
// dropped. Refused, the retry box of the request follows.
TEST_F(ServerChangeTest, TheClientUpdateDataMayAskThePlayerForAServer) {
  selection_.askLoginUrl = true;
  selection_.typed = "http://127.0.0.1:9/";
  change_.OnGaveUp(kBoxRetryManifest, L"Network error");
  EXPECT_EQ(box_.Kind(), kBoxServerPrompt);
  EXPECT_EQ(texts_.caption, skin::kStrServerUrlCaption);
  EXPECT_TRUE(view_.controls[skin::kCtlMboxEdit].shown);
  EXPECT_EQ(view_.controls[skin::kCtlMboxEdit].text, L"http://127.0.0.1:9/");
  EXPECT_EQ(server_.drops, 1);

  change_.OfferRetry();
  EXPECT_EQ(box_.Kind(), kBoxRetryManifest);
  EXPECT_TRUE(view_.controls[skin::kCtlMboxRetry].shown);
  EXPECT_FALSE(view_.controls[skin::kCtlMboxEdit].shown);
}

TEST_F(ServerChangeTest, NoServerLeftEndsTheLauncher) {
  selection_.first.clear();
  selection_.selected.clear();
  change_.OnGaveUp(kBoxRetryFile, L"Network error");
  EXPECT_EQ(launcher_.quits, 1);
}

}  // namespace
}  // namespace logic
