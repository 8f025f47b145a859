// The composed error texts in the shipped languages: failed downloads with
// and without a system message, the server's maintenance notice with the
// end time in the language's own date and time, the log line of a failed
// request, and the system and file error boxes.
#include "logic/error_texts.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <string>

#include "core/config/config_query.h"
#include "core/config/launcher_config.h"
#include "download/downloader.h"
#include "skin/localisation/languages.h"
#include "support/maintenance_notice.h"

namespace logic {
namespace {

// A code that no message table of the system has (the customer bit set).
const uint32_t kNoMessage = 0x20001234;

// Wine's messages (tests run under Wine).
const wchar_t kAccessDenied[] = L"Access denied.";
// The tests compare exact strings, so this and kAccessDenied must equal the message texts of the
// system the tests run on. kNoMessage, 0x20001234, appears in expected texts in decimal as
// 536875572.
const wchar_t kCannotConnect[] = L"The attempt to connect to the server failed.";

// Loads the launcher configuration and its language tables before each test and starts in English;
// a fatal failure in SetUp keeps the test body from running.
class ErrorTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.LoadLauncherConfig());
    ASSERT_TRUE(languages_.ReadLanguages(core::QueryElement(config_.Root(), "common/languages"),
                                         config_.Archive()));
    Use("en");
  }
  // Codes map a language code to the value SetLanguage takes; the count check stops an unknown
  // code from reaching at().
  void Use(const std::string& code) {
    ASSERT_EQ(1u, languages_.Codes().count(code));
    languages_.SetLanguage(languages_.Codes().at(code), true, nullptr);
  }

  core::CLauncherConfig config_;
  skin::CLanguages languages_;
};

// Failures with no system description: each text holds a headline, the HTTP status and the system
// code, one per line. A non-empty answer from the server replaces the headline; its UTF-8 bytes
// come back as the wide "ö". The runtime package job has its own headline.
TEST_F(ErrorTexts, DownloadFailuresWithoutASystemMessage) {
  const struct {
    const char* language;
    int32_t job;
    uint32_t code;
    int32_t status;
    std::string answer;
    const wchar_t* text;
  } cases[] = {
      {"en", download::CDownloader::eJob_License, 0, 404, "",
       L"Network error\nHTTP status code: 404\nSystem error code: 0"},
      {"en", download::CDownloader::eJob_Kb, 0, 404, "",
       L"KB2999226 downloading failed.\nHTTP status code: 404\nSystem error code: 0"},
      {"en", download::CDownloader::eJob_Update, 0, 500, "St\xc3\xb6rung",
       L"St\u00f6rung\nHTTP status code: 500\nSystem error code: 0"},
      {"en", download::CDownloader::eJob_UpdateXml, kNoMessage, 0, "",
       L"Network error\nHTTP status code: 0\nSystem error code: 536875572"},
      {"de", download::CDownloader::eJob_License, 0, 404, "",
       L"Netzwerkfehler\nHTTP-Statuscode: 404\nSystemfehlercode: 0"},
      {"de", download::CDownloader::eJob_Kb, 0, 404, "",
       L"Herunterladen von KB2999226 fehlgeschlagen.\nHTTP-Statuscode: 404\nSystemfehlercode: 0"},
  };
  for (const auto& c : cases) {
    // Rows carry no name, so the language, job and status identify a failing row.
    SCOPED_TRACE(testing::Message() << c.language << " job " << c.job << " status " << c.status);
    Use(c.language);
    // For codes 0 and kNoMessage the description is empty, so no description part is appended.
    EXPECT_EQ(c.text, ComposeDownloadFailure(c.job, c.code, c.status, c.answer,
                                             WinInetDescription(c.code)));
  }
}

TEST_F(ErrorTexts, WinInetMessagesStandWithoutTheirLineEnd) {
  // A known code yields the system message with its trailing line end removed; 0 and a code no
  // message table holds yield an empty string.
  EXPECT_EQ(kCannotConnect, WinInetDescription(ERROR_INTERNET_CANNOT_CONNECT));
  EXPECT_EQ(L"", WinInetDescription(0));
  EXPECT_EQ(L"", WinInetDescription(kNoMessage));
}

TEST_F(ErrorTexts, ASystemMessageMakesFiveParts) {
  const std::wstring description = WinInetDescription(ERROR_INTERNET_CANNOT_CONNECT);
  ASSERT_FALSE(description.empty());
  // With a description, a line holding a single space and a heading come before the message.
  // Unlike the 404 row above, the runtime package job gets the plain network headline here, so the
  // headline depends on more than the job.
  EXPECT_EQ(std::wstring(L"Network error\nHTTP status code: 0\nSystem error code: 12029\n \n"
                         L"System error description:\n") +
                kCannotConnect,
            ComposeDownloadFailure(download::CDownloader::eJob_Kb, ERROR_INTERNET_CANNOT_CONNECT, 0,
                                   "", description));
  Use("de");
  EXPECT_EQ(std::wstring(L"Netzwerkfehler\nHTTP-Statuscode: 0\nSystemfehlercode: 12029\n \n"
                         L"Beschreibung des Systemfehlers:\n") +
                kCannotConnect,
            ComposeDownloadFailure(download::CDownloader::eJob_Update,
                                   ERROR_INTERNET_CANNOT_CONNECT, 0, "", description));
}

// The local end time of the notice ending in 2100: the day and hour may
// differ from the UTC ones by the time zone of the machine.
SYSTEMTIME LocalEndTime() {
  // The SYSTEMTIME fields are year, month, day of week, day, hour, minute, second and
  // milliseconds, so this is 15 June 2100 at 10:30 UTC. With nullptr, the conversion uses the
  // machine's current time zone, which is why the expected texts are built from the local result.
  SYSTEMTIME utc = {2100, 6, 0, 15, 10, 30, 0, 0}, local = {};
  EXPECT_TRUE(::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
  return local;
}

// Pads a value below 10 with a zero, as in 5 → "05". It is used for minutes in both languages and
// for German hours, but not for English hours.
std::wstring TwoDigits(int value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); }

TEST_F(ErrorTexts, AComingEndTimeShowsInTheLanguagesDateAndTime) {
  const SYSTEMTIME end = LocalEndTime();
  const wchar_t* const englishDays[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                        L"Thursday", L"Friday", L"Saturday"};
  const wchar_t* const germanDays[] = {L"Sonntag",    L"Montag",  L"Dienstag", L"Mittwoch",
                                       L"Donnerstag", L"Freitag", L"Samstag"};
  // Converts to a 12-hour clock: 0 → 12, 10 → 10, 12 → 12 and 13 → 1. With the AM/PM choice below,
  // local 10:30 reads "10:30 AM." and 0:05 reads "12:05 AM.".
  const int hour12 = end.wHour % 12 ? end.wHour % 12 : 12;
  const std::wstring english = L"The servers are being updated.\n\nBack on " +
                               std::wstring(englishDays[end.wDayOfWeek]) + L", June " +
                               std::to_wstring(end.wDay) + L", 2100 " + std::to_wstring(hour12) +
                               L":" + TwoDigits(end.wMinute) + (end.wHour < 12 ? L" AM." : L" PM.");
  // German uses the weekday, then "15. Juni 2100"-style day and month, then a 24-hour HH:mm;
  // English puts the month name before the day.
  const std::wstring german = L"Die Server werden aktualisiert.\n\nZur\u00fcck am " +
                              std::wstring(germanDays[end.wDayOfWeek]) + L", " +
                              std::to_wstring(end.wDay) + L". Juni 2100 " + TwoDigits(end.wHour) +
                              L":" + TwoDigits(end.wMinute) + L".";
  // Both 503 and 502 with a notice ending in 2100 give the same text, and the empty description
  // adds nothing to it.
  for (int status : {503, 502}) {
    Use("en");
    EXPECT_EQ(english, ComposeDownloadFailure(download::CDownloader::eJob_UpdateXml, 0, status,
                                              test::MaintenanceNotice(2100), L""));
    Use("de");
    EXPECT_EQ(german, ComposeDownloadFailure(download::CDownloader::eJob_UpdateXml, 0, status,
                                             test::MaintenanceNotice(2100), L""));
  }
}

TEST_F(ErrorTexts, MaintenanceWithoutAnEndTimeCloses) {
  const std::wstring englishDefault =
      L"The server is temporarily unable to service your request due to maintenance downtime or "
      L"capacity problems. Please try again later.";
  const std::wstring germanDefault =
      L"Der Server kann Ihre Anfrage wegen Wartungsarbeiten oder Kapazit\u00e4tsproblemen "
      L"vor\u00fcbergehend nicht bearbeiten. Bitte versuchen Sie es sp\u00e4ter erneut.";
  const std::wstring englishClosing = L"\n\nWe are working to bring the site back";
  const std::wstring germanClosing =
      L"\n\nWir arbeiten daran, die Seite wieder verf\u00fcgbar zu machen";
  // Each case uses status 503. A notice whose end has passed or has no time ends with the closing
  // line instead of a date. An answer that holds no notice, is empty, or comes with a system code
  // gets the default maintenance text plus the closing line. The runtime package job still reads
  // the notice.
  const struct {
    const char* name;
    const char* language;
    int32_t job;
    uint32_t code;
    std::string answer;
    std::wstring text;
  } cases[] = {
      {"past", "en", download::CDownloader::eJob_Update, 0, test::MaintenanceNotice(2001),
       L"The servers are being updated." + englishClosing},
      {"no time", "en", download::CDownloader::eJob_Update, 0, test::MaintenanceNotice(0),
       L"The servers are being updated." + englishClosing},
      {"not xml", "en", download::CDownloader::eJob_UpdateXml, 0, "Service Unavailable",
       englishDefault + englishClosing},
      {"empty", "en", download::CDownloader::eJob_License, 0, "", englishDefault + englishClosing},
      {"with a system message", "en", download::CDownloader::eJob_Update,
       ERROR_INTERNET_CANNOT_CONNECT, "<p>", englishDefault + englishClosing},
      {"runtime package", "en", download::CDownloader::eJob_Kb, 0, test::MaintenanceNotice(2001),
       L"The servers are being updated." + englishClosing},
      {"past", "de", download::CDownloader::eJob_Update, 0, test::MaintenanceNotice(2001),
       L"Die Server werden aktualisiert." + germanClosing},
      {"not xml", "de", download::CDownloader::eJob_UpdateXml, 0, "Service Unavailable",
       germanDefault + germanClosing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.language);
    Use(c.language);
    EXPECT_EQ(c.text,
              ComposeDownloadFailure(c.job, c.code, 503, c.answer, WinInetDescription(c.code)));
  }
}

TEST(TimePatternWithoutSeconds, Cases) {
  const struct {
    const wchar_t* pattern;
    const wchar_t* result;
  } cases[] = {
      {L"HH:mm", L"HH:mm"},
      {L"HH:mm:ss", L"HH:mm"},
      {L"h:mm:ss tt", L"h:mm tt"},
      {L"tt hh:mm:ss", L"tt hh:mm"},
      {L"H.mm.s' Uhr'", L"H.mm' Uhr'"},
      {L"ss:HH:mm", L"HH:mm"},
      {L"HH'h'mm'm'ss's'", L"HH'h'mm's'"},
      {L"HH 'mins' mm", L"HH 'mins' mm"},
      {L"HH 'o''s' mm", L"HH 'o''s' mm"},
      {L"HH:mm 'unclosed s", L"HH:mm 'unclosed s"},
      {L"ss", L""},
      {L"", L""},
  };
  // Drops the seconds field together with one neighbouring separator, the one before it or, at the
  // start, the one after it, even when that separator is a quoted literal as in 'm'. An "s" inside
  // quotes, an escaped '' quote or an unclosed quote is kept. A pattern of only seconds becomes
  // empty.
  for (const auto& c : cases)
    EXPECT_EQ(c.result, TimePatternWithoutSeconds(c.pattern)) << c.pattern;
}

TEST(NetErrorLogText, NamesTheRequestTheCodeAndTheStatus) {
  // Each continuation line starts with "  .. "; empty inputs leave their slots empty but keep the
  // surrounding punctuation.
  EXPECT_EQ(L"Network error, Request: update.rxml\n  .. System error code: 12029, " +
                std::wstring(kCannotConnect) + L"\n  .. Http error code: 0",
            NetErrorLogText(L"update.rxml", 12029, kCannotConnect, 0));
  EXPECT_EQ(L"Network error, Request: \n  .. System error code: 0, \n  .. Http error code: 404",
            NetErrorLogText(L"", 0, L"", 404));
}

TEST(SystemErrorText, TheCallersTextAndTheMessageOnOneLine) {
  // The message's line end appears as two spaces. The caller's text is joined to it with ": " only
  // when a message exists, and a code without a message leaves the caller's text alone, or an
  // empty string.
  const std::wstring message = std::wstring(kAccessDenied) + L"  ";  // its line end made spaces
  EXPECT_EQ(message, SystemErrorText(L"", ERROR_ACCESS_DENIED));
  EXPECT_EQ(L"Cannot copy the launcher: " + message,
            SystemErrorText(L"Cannot copy the launcher", ERROR_ACCESS_DENIED));
  EXPECT_EQ(L"Cannot copy the launcher", SystemErrorText(L"Cannot copy the launcher", kNoMessage));
  EXPECT_EQ(L"", SystemErrorText(L"", kNoMessage));
}

TEST_F(ErrorTexts, FileErrorsNameTheFile) {
  const std::wstring english = L"Unable to unpack updates\nCannot create file: ";
  // Unlike SystemErrorText, this message is put in without trailing spaces, after a blank line and
  // a heading.
  const std::wstring accessDenied =
      L"\nSystem error code: 5\n\nSystem error description:\n" + std::wstring(kAccessDenied);
  const struct {
    const char* language;
    std::string path;
    uint32_t code;
    // By the rows, a path names only its last part after a backslash, while one that starts with a
    // backslash or ends in one is shown whole. UTF-8 bytes are widened, and "%s" comes out as
    // written. Code 0 adds nothing, and kNoMessage adds the code line with a trailing line end but
    // no description.
    std::wstring text;
  } cases[] = {
      {"en", "C:\\Games\\Talvex\\data\\pack1.pak", ERROR_ACCESS_DENIED,
       english + L"pack1.pak" + accessDenied},
      {"en", "pack1.pak", 0, english + L"pack1.pak"},
      {"en", "C:\\Games\\gr\xc3\xbc\xc3\x9f.pak", 0, english + L"gr\u00fc\u00df.pak"},
      {"en", "\\pack1.pak", 0, english + L"\\pack1.pak"},
      {"en", "C:\\Games\\", 0, english + L"C:\\Games\\"},
      {"en", "data\\100%s.pak", 0, english + L"100%s.pak"},
      {"en", "C:\\pack1.pak", kNoMessage, english + L"pack1.pak\nSystem error code: 536875572\n"},
      {"de", "C:\\Games\\pack1.pak", ERROR_ACCESS_DENIED,
       L"Updates k\u00f6nnen nicht entpackt werden\nDatei kann nicht erstellt werden: pack1.pak"
       L"\nSystemfehlercode: 5\n\nBeschreibung des Systemfehlers:\n" +
           std::wstring(kAccessDenied)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " " << c.path);
    Use(c.language);
    EXPECT_EQ(c.text, FileErrorText(c.path, c.code));
  }
}

}  // namespace
}  // namespace logic
