/*
 * Unit tests of the request object and the context's log file name, with no transport or server
 * involved. The request's header lines, its multipart body and what a copy keeps are all compared
 * as plain text through BufferText, so every expected string is the exact bytes the request holds.
 */
#include "net/request_httx.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "net/context_httx.h"
#include "net/transport_fixture.h"

namespace {

using NetEx::CRequestHttx;
using test::BufferText;

TEST(RequestHttx, HeaderLines) {
  // Each case is begin, length and the exact header line. A zero length leaves the range open, and
  // otherwise the end written is begin plus length: 1000 and 500 give 1000-1500, which the server
  // test answers with 501 bytes.
  const struct {
    uint32_t begin, length;
    const char* line;
  } ranges[] = {
      {1000, 0, "Range: bytes=1000-\r\n"},
      {1000, 500, "Range: bytes=1000-1500\r\n"},
      // No 32-bit wrap: the end is past 4 GiB rather than near 0.
      {0xFFFFFF00u, 0x200, "Range: bytes=4294967040-4294967552\r\n"},
  };
  for (const auto& r : ranges) {
    // A fresh request for each case, so range lines from earlier cases never pile up in its
    // headers.
    CRequestHttx request;
    request.AddRange(r.begin, r.length);
    EXPECT_EQ(r.line, BufferText(request.GetHeaders()));
  }
  CRequestHttx request;
  // The empty header adds nothing, since the expected text starts with the Accept line; the others
  // appear in call order.
  request.AddHeader("");
  request.AddHeader("Accept: application/xml\r\n");
  request.AddContentLength(42);
  EXPECT_EQ("Accept: application/xml\r\nContent-Length: 42\r\n", BufferText(request.GetHeaders()));
}

TEST(RequestHttx, MultipartBody) {
  CRequestHttx request;
  // Before a boundary exists, both AddPart and EndParts are refused and the body stays empty.
  EXPECT_FALSE(request.AddPart("a", nullptr, "text/plain"));  // no boundary yet
  EXPECT_FALSE(request.EndParts());
  EXPECT_EQ(0u, request.GetBody().Size());

  ASSERT_TRUE(request.SetBoundary("XyZ"));
  // A boundary is taken only once; the second call is refused and XyZ stays.
  EXPECT_FALSE(request.SetBoundary("second"));
  EXPECT_TRUE(request.AddPart("field", nullptr, "text/plain"));
  // The caller writes each part's data and its closing CRLF; the next part's dash line follows
  // that CRLF directly.
  request.AddBody("v\r\n", 3);
  EXPECT_TRUE(request.AddPart("file", "a b.bin", "application/octet-stream"));
  // The length is given, so the zero byte and the other binary bytes go into the body unchanged.
  request.AddBody("\0\1\r\n", 4);
  EXPECT_TRUE(request.EndParts());
  // Setting the boundary writes the Content-Type header; the part headings and the closing line go
  // only into the body.
  EXPECT_EQ("Content-Type: multipart/form-data; boundary=XyZ\r\n", BufferText(request.GetHeaders()));
  const std::string expected =
      "--XyZ\r\nContent-Disposition: form-data; name=\"field\"\r\n"
      "Content-Type: text/plain\r\n\r\nv\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a b.bin\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" +
      std::string("\0\1\r\n", 4) + "--XyZ--\r\n\r\n";
  EXPECT_EQ(expected, BufferText(request.GetBody()));

  // What would break the heading or a header line is refused.
  const uint32_t size = request.GetBody().Size();
  // A quote in the name, a CRLF in the file name, an empty content type and an 1100-character name
  // are each refused; the size check below proves none of them wrote any bytes.
  EXPECT_FALSE(request.AddPart("x\"; filename=\"evil", nullptr, "text/plain"));
  EXPECT_FALSE(request.AddPart("x", "a\r\nX-Injected: 1", "text/plain"));
  EXPECT_FALSE(request.AddPart("x", nullptr, ""));
  EXPECT_FALSE(request.AddPart(std::string(1100, 'n').c_str(), nullptr, "text/plain"));
  EXPECT_EQ(size, request.GetBody().Size());
  CRequestHttx other;
  EXPECT_FALSE(other.SetBoundary("a\r\nX: 1"));

  // A generated boundary.
  CRequestHttx generated;
  // A null boundary asks for a generated one; only its form, block followed by digits, is checked.
  ASSERT_TRUE(generated.SetBoundary(nullptr));
  EXPECT_TRUE(std::regex_match(generated.GetBoundary(), std::regex("block[0-9]+")));
}

TEST(RequestHttx, SetupAndCopy) {
  CRequestHttx request;
  // A read block of -1 makes the block adaptive, and it starts at 8192 as checked below.
  ASSERT_TRUE(request.Setup(7, 5, "/pack.bin?v", true, NetEx::eHttxVerb_Get, 0, 0x80283000u,
                            0x180, -1, false, true, "pw=[^&]*", "pw=***"));
  EXPECT_TRUE(request.IsAdaptiveBlock());
  EXPECT_EQ(8192u, request.GetReadBlock());
  EXPECT_EQ("/pack.bin?v", request.GetBaseUrl().PathAndQuery());  // taken when empty
  request.AddRange(10, 0);
  request.AddBody("abc", 3);
  request.SetUserValue(99);
  request.SetExtraHeader("Cookie: a=b\r\n");
  ASSERT_TRUE(request.SetBoundary("B"));

  // The copy keeps the ids, URL, flags, user value, extra header, header and body text, but not
  // the boundary, and its status starts at zero.
  CRequestHttx copy(request);
  EXPECT_EQ(7, copy.GetContextId());
  EXPECT_EQ(5, copy.GetId());
  EXPECT_EQ("/pack.bin?v", copy.GetUrl().PathAndQuery());
  EXPECT_EQ(0x80283000u, copy.GetOpenFlags());
  EXPECT_EQ(0x180u, copy.GetSecurityFlags());
  EXPECT_TRUE(copy.IsAdaptiveBlock());
  EXPECT_EQ(99u, copy.GetUserValue());
  EXPECT_EQ("Cookie: a=b\r\n", copy.GetExtraHeader());
  EXPECT_EQ(BufferText(request.GetHeaders()), BufferText(copy.GetHeaders()));
  EXPECT_EQ("abc", BufferText(copy.GetBody()));
  EXPECT_EQ("", copy.GetBoundary());
  EXPECT_EQ(0u, copy.GetStatus());

  CRequestHttx fixed;
  // A positive read block is kept as a fixed size, so the block is not adaptive.
  fixed.Setup(1, 2, "/x", false, NetEx::eHttxVerb_Head, 0, 0, 0, 102400, true, false, "", "");
  EXPECT_FALSE(fixed.IsAdaptiveBlock());
  EXPECT_EQ(102400u, fixed.GetReadBlock());
}

TEST(RequestHttx, LogFileNameReplacesWhatAFileNameCannotCarry) {
  // The file name is the id, a dot, the name and .log; spaces are kept as they are.
  EXPECT_EQ("12.Httx.CLogic thread.log", NetEx::CContextHttx::LogFileName(12, "Httx.CLogic thread"));
  // Each of the characters colon, slash, backslash, quote, less-than, greater-than, bar and tab
  // becomes a dash.
  EXPECT_EQ("5.Httx.a-b-c-d-e-f-g-h-i.log",
            NetEx::CContextHttx::LogFileName(5, "Httx.a:b/c\\d\"e<f>g|h\ti"));
  // Each byte above 0x7F becomes its own dash, so a two-byte character gives two dashes.
  EXPECT_EQ("5.Httx.--x.log", NetEx::CContextHttx::LogFileName(5, "Httx.\xC3\xA9x"));
}

}  // namespace
