// The maintenance notice of a 502 or 503 answer, and the size in the raw
// headers of a HEAD answer.
#include "download/httx_503.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "download/downloader.h"

namespace {

// A notice whose time div holds the given year (0: no time div) and whose
// language div is given whole.
std::string Notice(int year, const std::string& texts) {
  // The time div is left out entirely for year 0, which lets the "no time" case check that a
  // notice without an end time still parses.
  std::string time;
  if (year)
    time = "<div id=\"time\"><span class=\"year\">" + std::to_string(year) +
           "</span><span class=\"month\">6</span><span class=\"day\">15</span>"
           "<span class=\"hour\">12</span><span class=\"minute\">30</span></div>";
  return "<html><body>" + time + texts + "</body></html>";
}

// A single language div holds title, line1 and line2. The expected messages show that the no-break
// space after Open becomes two plain spaces. The content of the time element is replaced by the
// formatted end time. The text inside <i> is dropped while the text after it is kept, which gives
// ", again." at the end.
const char kTexts[] =
    "<div id=\"en\"><h1 class=\"title\">Closed</h1><p class=\"line1\">Work on the servers.</p>"
    "<p class=\"line2\">Open\xc2\xa0"
    "at <b class=\"time\">x</b>, <i>ignored</i>again.</p></div>";

TEST(ParseHttx503Answer, Cases) {
  // 2100 lies in the future and 2001 in the past. A past end time drops line2, so the message is
  // line1 alone, as for a notice without a time div. A line2 without a time element is dropped the
  // same way.
  const int future = 2100, past = 2001;
  const struct {
    const char* name;
    std::string answer, language;
    bool result;
    std::string title, message;  // message: what precedes the time when hasTime
    bool hasTime;
  } cases[] = {
      {"future", Notice(future, kTexts), "en", true, "Closed", "Work on the servers.\n\nOpen  at ",
       true},
      {"past", Notice(past, kTexts), "en", true, "Closed", "Work on the servers.", false},
      {"no time", Notice(0, kTexts), "en", true, "Closed", "Work on the servers.", false},
      {"other language", Notice(future, kTexts), "de", false, "", "", false},
      {"not xml", "Service Unavailable", "en", false, "", "", false},
      {"unclosed", "<div id=\"en\"><p class=\"title\">a</p>", "en", false, "", "", false},
      {"empty", "", "en", false, "", "", false},
      {"no language", Notice(future, kTexts), "", false, "", "", false},
      {"no line1",
       Notice(future, "<div id=\"en\"><h1 class=\"title\">T</h1><p class=\"line2\">l</p></div>"),
       "en", false, "", "", false},
      {"id not first",
       Notice(
           past,
           "<div class=\"c\" id=\"en\"><h1 class=\"title\">T</h1><p class=\"line1\">l</p></div>"),
       "en", false, "", "", false},
      {"line2 without time",
       Notice(future,
              "<div id=\"en\"><b class=\"title\">T</b><b class=\"line1\">one</b>"
              "<b class=\"line2\">two</b></div>"),
       "en", true, "T", "one", false},
      {"nested",
       "<r><x><div id=\"en\"><b class=\"title\">T</b><b class=\"line1\">one</b></div></x></r>",
       "en", true, "T", "one", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // title and message start as "?" and are compared only on success, so a failing parse may
    // leave them in any state; hasTime must stay false on every failure.
    std::string title = "?", message = "?";
    bool hasTime = false;
    ASSERT_EQ(c.result,
              download::ParseHttx503Answer(c.answer, c.language, &title, &message, &hasTime,
                                           LOCALE_USER_DEFAULT, nullptr, nullptr));
    EXPECT_EQ(c.hasTime, hasTime);
    if (!c.result) continue;
    EXPECT_EQ(c.title, title);
    if (!c.hasTime) {
      EXPECT_EQ(c.message, message);
      continue;
    }
    // With no formats given, the exact time text is left unchecked. Only three things are
    // compared: the text before the time, the year 2100, and the last 8 characters, ", again.".
    ASSERT_EQ(0u, message.find(c.message)) << message;
    EXPECT_NE(std::string::npos, message.find("2100")) << message;
    EXPECT_EQ(", again.", message.substr(message.size() - 8)) << message;
  }
}

// The formats are the caller's; the time is shown in local time.
TEST(ParseHttx503Answer, FormatsTheEndTime) {
  std::string title, message;
  bool hasTime = false;
  ASSERT_TRUE(download::ParseHttx503Answer(Notice(2100, kTexts), "en", &title, &message, &hasTime,
                                           LOCALE_USER_DEFAULT, L"yyyy'-'MM'-'dd", L"HH':'mm"));
  // Fields in SYSTEMTIME order: year 2100, month 6, day of week 0, day 15, 12:30. The notice's
  // time is taken as UTC and converted with the current time zone (nullptr), so the expected text
  // is built the same way and holds in any zone.
  SYSTEMTIME utc = {2100, 6, 0, 15, 12, 30, 0, 0}, local;
  ASSERT_TRUE(::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
  char expected[64];
  std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d", local.wYear, local.wMonth,
                local.wDay, local.wHour, local.wMinute);
  // Date and time are joined by a single space, which the snprintf pattern mirrors.
  EXPECT_EQ(std::string("Work on the servers.\n\nOpen  at ") + expected + ", again.", message);
}

// Only the no-break space is made plain: letters whose UTF-8 bytes
// include 0xA0 or 0xC2 ("\u0420", "\u00e0", "\u00a9") stay as they are.
TEST(ParseHttx503Answer, LettersThatShareBytesWithTheNoBreakSpaceStay) {
  const std::string line1 = "\xd0\xa0\xd0\xb0\xd0\xb1\xd0\xbe\xd1\x82\xd1\x8b \xc3\xa0 \xc2\xa9";
  const std::string texts = "<div id=\"ru\"><h1 class=\"title\">T</h1><p class=\"line1\">" + line1 +
                            "</p><p class=\"line2\">\xc2\xa0<b class=\"time\"/></p></div>";
  std::string title, message;
  bool hasTime = false;
  ASSERT_TRUE(download::ParseHttx503Answer(Notice(2100, texts), "ru", &title, &message, &hasTime,
                                           LOCALE_USER_DEFAULT, L"yyyy", L"HH"));
  ASSERT_TRUE(hasTime);
  // 9 characters follow line1: two for "\n\n", two spaces from the no-break space, "2100" from the
  // yyyy format, and the space before the hour.
  EXPECT_EQ(line1 + "\n\n  2100 ", message.substr(0, line1.size() + 9)) << message;
}

// A length is found only when all of these hold: the status line is HTTP/1.x with a three-digit
// code, the header name equals Content-Length ignoring case, and every header line holds a colon,
// including lines after the length.
TEST(ContentLengthOf, Cases) {
  const struct {
    const char* headers;
    bool found;
    uint32_t size;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 1234\r\nServer: x\r\n\r\n", true, 1234},
      {"HTTP/1.0 200 OK\r\ncontent-length:99\r\n\r\n", true, 99},
      {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", false, 0},
      {"HTTP/2 200 OK\r\nContent-Length: 5\r\n\r\n", false, 0},
      {"HTTP/1.1 20 OK\r\nContent-Length: 5\r\n\r\n", false, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length-X: 5\r\n\r\n", false, 0},
      {"HTTP/1.1 200 OK\r\nbroken line\r\nContent-Length: 5\r\n\r\n", false, 0},
      // A length is a whole decimal number of 32 bits; anything else, or a
      // header block that turns out broken after it, gives no length.
      {"HTTP/1.1 200 OK\r\nContent-Length: 4294967295\r\n\r\n", true, 4294967295u},
      {"HTTP/1.1 200 OK\r\nContent-Length:\t 17 \r\n\r\n", true, 17},
      {"HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n", false, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", false, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", false, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", false, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", false, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1 2\r\n\r\n", false, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nbroken line\r\n\r\n", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    uint32_t size = 0;
    EXPECT_EQ(c.found, download::ContentLengthOf(c.headers, &size));
    // size reads 0 after each failure here, even in the last case, where a valid length comes
    // before a broken line.
    EXPECT_EQ(c.size, size);
  }
  std::string many = "HTTP/1.1 200 OK\r\n";
  // The status line plus 32 headers of the form "X-<i>: v".
  for (int i = 0; i < 32; ++i) many += "X-" + std::to_string(i) + ": v\r\n";
  uint32_t size = 0;
  // 33 header lines (32 plus Content-Length) are refused, although the length itself is valid.
  EXPECT_FALSE(download::ContentLengthOf(many + "Content-Length: 5\r\n\r\n", &size));
  // Cutting the last 9 characters drops "X-31: v\r\n". That leaves 31 headers plus Content-Length,
  // 32 header lines in all, which is accepted.
  EXPECT_TRUE(download::ContentLengthOf(
      many.substr(0, many.size() - 9) + "Content-Length: 5\r\n\r\n", &size));
}

}  // namespace
