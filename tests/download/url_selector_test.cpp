/*
 * Drives CUrlSelector through SelectorFixture. Each case writes an optional CUD.dat into the
 * fixture's folder and calls Init with a configuration text. It then calls the selection,
 * replacement, incoming-data or custom-URL methods. Finally it compares the selected URL, the
 * lists in Cud() and the exact text the selector logged. A TakeLog call after Init discards the
 * initialisation lines, so later comparisons see only the call under test.
 */
#include "download/url_selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download/selector_fixture.h"

namespace {

using download::UrlList;
using test::ConfigCud;
using test::SelectorFixture;

// Three login URLs, a, b and c, in that order; most tests select from this list.
const std::string kThreeUrls =
    ConfigCud("<LoginURLs><URL>http://a/</URL><URL>http://b/</URL><URL>http://c/</URL></LoginURLs>");

// CUD.dat has the same shape as the configuration, so the file's text comes from the same builder.
std::string CudFile(const std::string& faceChildren, const std::string& after = "") {
  return ConfigCud(faceChildren, after);
}

// A run starts at the URL the file selected, tries each URL once, reports
// the depleted list and then starts again at the first.
TEST(UrlSelector, SelectionOrderFromTheSavedSelection) {
  const struct {
    const char* saved;  // SelectedURL of the file, or null for no file
    std::vector<std::string> order;
  } cases[] = {
      {nullptr, {"http://a/", "http://b/", "http://c/"}},
      {"http://b/", {"http://b/", "http://c/", "http://a/"}},
      {"http://gone/", {"http://a/", "http://b/", "http://c/"}},
  };
  // A saved selection of b makes the run start there and wrap: b, c, a. A saved URL missing from
  // the list starts at a, as does no file at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved ? c.saved : "no file");
    SelectorFixture f;
    if (c.saved) {
      ASSERT_TRUE(f.WriteCud(CudFile("", std::string("<SelectedURL>") + c.saved + "</SelectedURL>")));
    }
    ASSERT_TRUE(f.Init(kThreeUrls));
    f.TakeLog();
    const std::string dashes(80, '-');
    for (const std::string& url : c.order) {
      ASSERT_TRUE(f.selector.SelectServerUrl());
      EXPECT_EQ(url, f.selector.SelectedUrl());
      // Each successful selection logs a line of 80 dashes, the result, and another dash line.
      EXPECT_EQ(dashes + "\nSelecting server URL: OK\n" + dashes + "\n", f.TakeLog());
    }
    // After three URLs the run is depleted. The call fails, clears the selected URL and resets
    // Index to 0, so the next call starts at a again.
    EXPECT_FALSE(f.selector.SelectServerUrl());
    EXPECT_EQ("", f.selector.SelectedUrl());
    EXPECT_EQ(0u, f.selector.Index());
    EXPECT_EQ(dashes + "\nSelecting server URL: list depleted\n" + dashes + "\n", f.TakeLog());
    ASSERT_TRUE(f.selector.SelectServerUrl());
    EXPECT_EQ("http://a/", f.selector.SelectedUrl());
  }
}

// Debug mode logs the selected URL instead of "OK"; a custom URL blocks the
// selection.
TEST(UrlSelector, SelectionLogInDebugModeAndWhileACustomUrlIsTried) {
  SelectorFixture f;
  ASSERT_TRUE(f.Init(kThreeUrls, true));
  f.TakeLog();
  ASSERT_TRUE(f.selector.SelectServerUrl());
  EXPECT_NE(std::string::npos, f.TakeLog().find("Selecting server URL: http://a/\n"));
  // While a custom URL is set, SelectedUrl returns it and selection is refused.
  ASSERT_TRUE(f.selector.SetCustomUrl("http://typed/"));
  f.TakeLog();
  EXPECT_FALSE(f.selector.SelectServerUrl());
  // The refusal logs the dash line only before its message, not after it.
  EXPECT_EQ(std::string(80, '-') + "\nSelecting server URL: cannot select while custom URL is set\n",
            f.TakeLog());
  EXPECT_EQ("http://typed/", f.selector.SelectedUrl());
}

// The slot's list replaces the configuration's; with neither there is
// nothing to select and Init fails.
TEST(UrlSelector, InitFromConfigurationAndSlot) {
  const UrlList slot = {"http://slot1/", "http://slot2/"};
  const UrlList none;
  const struct {
    const char* what;
    std::string config;
    const UrlList* slotUrls;
    bool ok;
    UrlList login;
    const char* log;
  } cases[] = {
      {"slot replaces", kThreeUrls, &slot, true, slot, "\nInitializing CUD... OK\n"},
      {"empty slot keeps", kThreeUrls, &none, true, {"http://a/", "http://b/", "http://c/"},
       "\nInitializing CUD... OK\n"},
      {"no URLs anywhere", ConfigCud("<LoginURLs/>"), &none, false, {},
       "\nInitializing CUD... list of predefined server URLs is empty\n"},
      {"face without id", "<ClientUpdateData><Face/></ClientUpdateData>", &slot, false, {},
       "\nInitializing CUD... failed to parse predefined CUD\n"},
  };
  // A non-empty slot list replaces the login URLs, while an empty one keeps the configuration's.
  // With no URLs in either, Init fails. A Face without id fails as an unparsable predefined CUD.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectorFixture f;
    EXPECT_EQ(c.ok, f.Init(c.config, false, c.slotUrls));
    // Initialized() agrees with Init's result in every case.
    EXPECT_EQ(c.ok, f.selector.Initialized());
    if (c.ok) {
      EXPECT_EQ(c.login, f.selector.Cud().loginUrls);
    }
    // The log starts with a line break before the initialisation line.
    EXPECT_EQ(0u, f.log.find(c.log)) << f.log;
  }
}

// The configuration's replacements apply to the loaded file's lists before
// they are merged into the predefined data.
TEST(UrlSelector, ReplacementsOfTheLoadedFile) {
  const std::string fileLists =
      "<LoginURLs><URL>http://a/</URL><URL>http://b/</URL><URL>http://c/</URL></LoginURLs>"
      "<DataUpdateURLs><URL>http://d/</URL></DataUpdateURLs>";
  const struct {
    const char* what;
    std::string replace;
    size_t pairs;
    UrlList login, data;
    const char* log;  // null: no replacement line
  } cases[] = {
      {"rename", "<Replace from=\"http://b/\" to=\"http://x/\"/>", 1,
       {"http://a/", "http://x/", "http://c/"}, {"http://d/"}, "1 URLs replaced/removed"},
      {"target exists: removed, not doubled", "<Replace from=\"http://a/\" to=\"http://c/\"/>", 1,
       {"http://b/", "http://c/"}, {"http://d/"}, "1 URLs replaced/removed"},
      {"remove without to", "<Replace from=\"http://c/\"/><Replace from=\"http://d/\" to=\"\"/>", 2,
       {"http://a/", "http://b/"}, {}, "2 URLs replaced/removed"},
      {"onto itself: ignored", "<Replace from=\"http://a/\" to=\"http://a/\"/>", 0,
       {"http://a/", "http://b/", "http://c/"}, {"http://d/"}, nullptr},
  };
  // Renaming b to x keeps its place. Renaming a to c, which is already listed, removes a rather
  // than listing c twice. A missing or empty to removes the URL. A pair from a URL onto itself is
  // not kept, so ReplaceUrls() is empty and no replacement line is logged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectorFixture f;
    ASSERT_TRUE(f.WriteCud(CudFile(fileLists)));
    ASSERT_TRUE(f.Init(ConfigCud("<LoginURLs><URL>http://cfg/</URL></LoginURLs>"
                                 "<DataUpdateURLs><URL>http://cfgdata/</URL></DataUpdateURLs>",
                                 "<ReplaceURLs>" + c.replace + "</ReplaceURLs>")));
    EXPECT_EQ(c.pairs, f.selector.ReplaceUrls().size());
    EXPECT_EQ(c.login, f.selector.Cud().loginUrls);
    // A list the replacements emptied does not replace the predefined one.
    EXPECT_EQ(c.data.empty() ? UrlList{"http://cfgdata/"} : c.data, f.selector.Cud().dataUpdateUrls);
    if (c.log) {
      EXPECT_NE(std::string::npos,
                f.log.find(std::string("Replacing URLs in loaded CUD file... ") + c.log + "\n"))
          << f.log;
    } else {
      EXPECT_EQ(std::string::npos, f.log.find("Replacing URLs")) << f.log;
    }
    // The merge line is logged in every case, even when nothing was replaced.
    EXPECT_NE(std::string::npos,
              f.log.find("Updating inner CUD by loaded CUD file... URLs updated\n"))
        << f.log;
  }
}

// Incoming CUD: the login list is chosen by the client's location from the
// file; no qualifying list means an empty one, which changes nothing.
TEST(UrlSelector, IncomingCudChosenByLocation) {
  // Country lists are comma separated. Country and city both match ignoring case and surrounding
  // spaces, so "De" with "berlin" meets de with " hamburg ,Berlin".
  const std::string incomingLists =
      "<LoginURLs country=\"FR, IT\"><URL>http://fr/</URL></LoginURLs>"
      "<LoginURLs country=\"de\" city=\" hamburg ,Berlin\"><URL>http://berlin/</URL></LoginURLs>"
      "<LoginURLs country=\"US\"><URL>http://us/</URL></LoginURLs>";
  const struct {
    const char* what;
    std::string location;  // the file's Location
    std::string incoming;
    bool changed;
    UrlList login;
    const char* log;
  } cases[] = {
      {"all for other countries", "<Location country=\"ES\" city=\"Madrid\"/>",
       CudFile(incomingLists), false, {"http://a/", "http://b/", "http://c/"}, "no new URLs"},
      {"country and city match", "<Location country=\"De\" city=\"berlin\"/>",
       CudFile(incomingLists), true, {"http://berlin/"}, "OK"},
      {"country without city list", "<Location country=\"it\" city=\"Rome\"/>",
       CudFile(incomingLists), true, {"http://fr/"}, "OK"},
      {"another face", "", "<ClientUpdateData><Face id=\"other\"/></ClientUpdateData>", false,
       {"http://a/", "http://b/", "http://c/"}, "\nFailed to parse CUD file"},
      {"not XML", "", "<ClientUpdateData>", false, {"http://a/", "http://b/", "http://c/"},
       "\nFailed to parse CUD file"},
  };
  // The file's Location is the client's location. "it" with Rome meets "FR, IT", whose list sets
  // no city. ES meets no list, so the login list stays a, b, c and the log says "no new URLs".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectorFixture f;
    if (!c.location.empty()) {
      ASSERT_TRUE(f.WriteCud(CudFile("", c.location)));
    }
    ASSERT_TRUE(f.Init(kThreeUrls));
    // Saving first, so that Modified afterwards is true only when the incoming data changed
    // something.
    ASSERT_TRUE(f.selector.Save(false));
    f.TakeLog();
    // A Face with another id, or text that is not XML, fails to parse and leaves the lists as they
    // were.
    EXPECT_EQ(c.changed, f.selector.OnCudReceived(c.incoming.c_str()));
    EXPECT_EQ(c.login, f.selector.Cud().loginUrls);
    EXPECT_EQ(std::string("CUD data received\nUpdating CUD by incoming data... ") + c.log + "\n",
              f.TakeLog());
    EXPECT_EQ(c.changed, f.selector.Modified());
  }
}

// A custom URL: refused when known, joins the list when accepted, and is
// forgotten when dropped.
TEST(UrlSelector, CustomUrl) {
  const std::string dashes(80, '-');
  SelectorFixture f;
  ASSERT_TRUE(f.Init(kThreeUrls));
  // Two selections give b, with Index reading 2.
  ASSERT_TRUE(f.selector.SelectServerUrl());
  ASSERT_TRUE(f.selector.SelectServerUrl());
  f.TakeLog();

  // A URL already in the list and an empty URL are both refused. Selection, Index and the list
  // stay untouched.
  EXPECT_FALSE(f.selector.SetCustomUrl("http://c/"));
  EXPECT_EQ(dashes + "\nSetting custom URL: URL already exist\n", f.TakeLog());
  EXPECT_FALSE(f.selector.SetCustomUrl(""));
  EXPECT_EQ(dashes + "\nSetting custom URL: URL is empty\n", f.TakeLog());
  EXPECT_EQ("http://b/", f.selector.SelectedUrl());
  EXPECT_EQ("", f.selector.CustomUrl());
  EXPECT_EQ(2u, f.selector.Index());
  EXPECT_EQ(3u, f.selector.Cud().loginUrls.size());

  ASSERT_TRUE(f.selector.SetCustomUrl("http://typed/"));
  EXPECT_EQ(dashes + "\nSetting custom URL: OK\n" + dashes + "\n", f.TakeLog());
  EXPECT_EQ("http://typed/", f.selector.SelectedUrl());
  // Dropping the custom URL clears the selection and resets Index to 0, as depletion does.
  f.selector.DropCustomUrl();
  EXPECT_EQ("", f.selector.SelectedUrl());
  EXPECT_EQ("", f.selector.CustomUrl());
  EXPECT_EQ(0u, f.selector.Index());

  ASSERT_TRUE(f.selector.SetCustomUrl("http://typed/"));
  // Accepting appends the custom URL at the end of the login list, clears CustomUrl and sets Index
  // to 1.
  ASSERT_TRUE(f.selector.AcceptCustomUrl());
  EXPECT_EQ((UrlList{"http://a/", "http://b/", "http://c/", "http://typed/"}),
            f.selector.Cud().loginUrls);
  EXPECT_EQ(1u, f.selector.Index());
  EXPECT_EQ("", f.selector.CustomUrl());
  // The next selection moves on from the accepted URL.
  ASSERT_TRUE(f.selector.SelectServerUrl());
  EXPECT_EQ("http://a/", f.selector.SelectedUrl());
}

// The data update list follows the same rule with the caller's own index.
TEST(UrlSelector, DataUpdateUrlSelection) {
  SelectorFixture f;
  // The empty URL between u1 and u2 is never selected.
  ASSERT_TRUE(f.Init(ConfigCud("<LoginURLs><URL>http://a/</URL></LoginURLs>"
                               "<DataUpdateURLs><URL>http://u1/</URL><URL></URL><URL>http://u2/</URL>"
                               "</DataUpdateURLs>")));
  // index belongs to the caller and advances with each call: u1, then u2, then a failure logged as
  // "list depleted".
  uint32_t index = 0;
  ASSERT_TRUE(f.selector.SelectDataUpdateUrl(index));
  EXPECT_EQ("http://u1/", f.selector.UpdateUrl());
  ASSERT_TRUE(f.selector.SelectDataUpdateUrl(index));
  EXPECT_EQ("http://u2/", f.selector.UpdateUrl());
  EXPECT_FALSE(f.selector.SelectDataUpdateUrl(index));
  EXPECT_NE(std::string::npos, f.log.find("Selecting update URL: list depleted\n"));
}

}  // namespace
