#include "net/url_components.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UrlCase {
  std::string text;
  bool accepted;
  int32_t scheme;
  std::string host;
  uint16_t port;
  std::string user, password, path, pathAndQuery, url, serverUrl;
};

TEST(UrlComponents, SetUrlSplitsAndRebuilds) {
  const std::string longPath(2076 - std::string("http://h/").size(), 'a');
  const UrlCase cases[] = {
      {"host1/a/b/", true, CUrlComponents::kSchemeNone, "host1", 80, "", "", "/a/b", "/a/b",
       "host1/a/b", "host1"},
      {"/x?b=2&a=1", true, CUrlComponents::kSchemeRelative, "", 0, "", "", "/x", "/x?a=1&b=2",
       "/x?a=1&b=2", ""},
      {"http://user:pw@example.com:8080/dir/file.xml?z=1&y", true, INTERNET_SCHEME_HTTP,
       "example.com", 8080, "user", "pw", "/dir/file.xml", "/dir/file.xml?y&z=1",
       "http://user:pw@example.com:8080/dir/file.xml?y&z=1", "http://user:pw@example.com:8080"},
      {"https://127.0.0.1/", true, INTERNET_SCHEME_HTTPS, "127.0.0.1", 443, "", "", "", "",
       "https://127.0.0.1", "https://127.0.0.1"},
      {"http://h/p#k", true, INTERNET_SCHEME_HTTP, "h", 80, "", "", "/p", "/p#k", "http://h/p#k",
       "http://h"},
      {"", true, 0, "", 0, "", "", "", "", "", ""},
      {"http://h/" + longPath, true, INTERNET_SCHEME_HTTP, "h", 80, "", "", "/" + longPath,
       "/" + longPath, "http://h/" + longPath, "http://h"},
      {"http://h/" + longPath + "a", false, 0, "", 0, "", "", "", "", "", ""},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    CUrlComponents url;
    ASSERT_EQ(c.accepted, url.SetUrl(c.text));
    EXPECT_EQ(c.scheme, url.SchemeNumber());
    EXPECT_EQ(c.host, url.Host());
    EXPECT_EQ(c.port, url.Port());
    EXPECT_EQ(c.user, url.User());
    EXPECT_EQ(c.password, url.Password());
    EXPECT_EQ(c.path, url.Path());
    EXPECT_EQ(c.pathAndQuery, url.PathAndQuery());
    EXPECT_EQ(c.url, url.Url());
    EXPECT_EQ(c.serverUrl, url.ServerUrl());
    // A copy carries every part.
    CUrlComponents copy(url);
    EXPECT_EQ(c.url, copy.Url());
  }
}

TEST(UrlComponents, ArgumentsAreSortedAndRebuiltWithTheirSeparator) {
  const struct {
    const char* text;
    const char* query;
  } cases[] = {
      {"#k", "#k"},                // '#' stays the separator
      {"?b=2&a=1", "?a=1&b=2"},    // sorted by name
      {"a=1&b", "?a=1&b"},         // no leading separator: '?'
      {"?a=1&a=2", "?a=2"},        // a repeated name keeps the last value
      {"?x=1=2&&y", "?x=1=2&y"},   // the first '=' splits; empty pieces go
      {"plain", ""},               // no separator at all: no arguments
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CUrlComponents url;
    url.SetArgs(c.text);
    url.BuildQuery();
    EXPECT_EQ(c.query, url.Query());
  }
  CUrlComponents url;
  EXPECT_FALSE(url.AddArg(""));
  EXPECT_TRUE(url.AddArg("1700000000000"));
  EXPECT_TRUE(url.AddArg("LANG", "de"));
  EXPECT_EQ("?1700000000000&LANG=de", url.PathAndQuery());
}

TEST(UrlComponents, MergeBasePutsTheServerInFront) {
  CUrlComponents base;
  ASSERT_TRUE(base.SetUrl("http://srv:81/game/?key=1&lang=en"));
  const struct {
    bool inheritArgs;
    const char* expected;
  } cases[] = {
      {true, "http://srv:81/game/update.rxml?key=1&lang=de"},  // its own argument wins
      {false, "http://srv:81/game/update.rxml?lang=de"},
  };
  for (const auto& c : cases) {
    CUrlComponents request;
    ASSERT_TRUE(request.SetUrl("/update.rxml?lang=de"));
    ASSERT_TRUE(request.MergeBase(base, c.inheritArgs));
    EXPECT_EQ(c.expected, request.Url());
    EXPECT_EQ("srv", request.Host());
  }

  // A base without a host changes nothing.
  CUrlComponents hostless, request;
  ASSERT_TRUE(hostless.SetUrl("/root?a=1"));
  ASSERT_TRUE(request.SetUrl("/file.xml?b=2"));
  EXPECT_FALSE(request.MergeBase(hostless, true));
  EXPECT_EQ("/file.xml?b=2", request.Url());
  EXPECT_EQ(CUrlComponents::kSchemeRelative, request.SchemeNumber());
}

}  // namespace
