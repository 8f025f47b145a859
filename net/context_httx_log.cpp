// The request log blocks of a context: a heading with the time stamp, one
// field per line, an empty line at the end. Nothing is written while the
// context has no log.
#include <cstdio>
#include <cstring>

#include "core/regex.h"
#include "net/context_httx.h"

namespace NetEx {
namespace {

// Indexed by the request's verb value; values of 4 and above use the first entry.
const char* const kVerbs[] = {"GET", "POST", "DELETE", "HEAD"};

std::string Decimal(uint64_t value) {
  // 24 bytes hold the 20 digits of the largest uint64 and the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
  return text;
}

bool EndsWithNewLine(const void* data, uint32_t length) {
  // Zero length returns false before the index length - 1 could wrap.
  return length && static_cast<const char*>(data)[length - 1] == '\n';
}

// The system's text for a WinInet, Winsock or Windows error, as the
// message table of wininet.dll has it.
std::string MessageText(DWORD code) {
  // GetModuleHandleW does not load the library, so the text is empty unless wininet.dll is already
  // loaded.
  HMODULE wininet = ::GetModuleHandleW(L"wininet.dll");
  if (!wininet) return std::string();
  char text[1024];
  // Only wininet.dll's message table is searched. For a code it lacks, FormatMessageA returns 0,
  // and the empty string makes Bytes write nothing.
  const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        wininet, code, 0, text, sizeof text, nullptr);
  return std::string(text, length);
}

}  // namespace

void CContextHttx::Heading(const char* title) {
  if (log_) log_->WriteHeader(title);
}

void CContextHttx::Field(const char* label, const std::string& value) {
  if (!log_) return;
  // Label and value are joined with no separator; labels carry their own padding, for example "Id:
  // " with 7 gives "Id:   7\r\n".
  const std::string line = label + value + "\r\n";
  log_->Write(line.data(), static_cast<uint32_t>(line.size()));
}

void CContextHttx::NumberField(const char* label, uint64_t value) { Field(label, Decimal(value)); }

// Bytes of a header or body text; a text that does not end its line gets
// the line ended.
void CContextHttx::Bytes(const void* data, uint32_t length) {
  // Empty data writes nothing, not even a line end.
  if (!log_ || !length) return;
  log_->Write(data, length);
  // For example, "abc" gets "\r\n" appended, while "abc\n" is left as it is.
  if (!EndsWithNewLine(data, length)) log_->Write("\r\n", 2);
}

void CContextHttx::EndBlock() {
  if (log_) log_->EndBlock();
}

void CContextHttx::LogCreating() {
  if (!log_) return;
  Heading("Creating context");
  Field("Url:  ", url_.Url());
  // The cast shows a negative id as unsigned, so -1 logs as 4294967295.
  NumberField("Id:   ", static_cast<uint32_t>(id_));
  Field("Args: ", url_.Query());
  NumberField("T/o:  ", timeout_);
  NumberField("BGS:  ", growStep_);
  EndBlock();
}

void CContextHttx::LogModifying() {
  if (!log_) return;
  Heading("Modifying context");
  // The query is rebuilt before it is read, so arguments replaced by Modify show up in the log.
  url_.BuildQuery();
  Field("Args: ", url_.Query());
  NumberField("T/o:  ", timeout_);
  NumberField("BGS:  ", growStep_);
  EndBlock();
}

void CContextHttx::LogDestroying() {
  if (!log_) return;
  Heading("Destroying context");
  log_->WriteHeader(nullptr);
  EndBlock();
}

void CContextHttx::LogSending(CRequestHttx* r) {
  if (!log_) return;
  Heading("Sending request >>>");
  Field("Path: ", r->url_.PathAndQuery());
  Field("Type: ", r->verb_ < 4 ? kVerbs[r->verb_] : kVerbs[0]);
  NumberField("Id:   ", static_cast<uint32_t>(r->id_));
  LogCookies(r);
  if (r->headers_.Size()) {
    Field("Header:", std::string());
    Bytes(r->headers_.Data(), r->headers_.Size());
  }
  if (r->body_.Size()) {
    NumberField("Size: ", r->body_.Size());
    Field("Data:", std::string());
    // With a mask pattern, only the regex-replaced text is written, and a pattern that fails to
    // compile writes "(mask failed)" in place of the body.
    if (r->maskPattern_.empty()) {
      Bytes(r->body_.Data(), r->body_.Size());
    } else {
      std::string body;
      r->body_.ToString(body);
      core::CRegex mask;
      // Never the unmasked text: the mask hides what must not be logged.
      body = mask.Compile(r->maskPattern_) ? mask.ReplaceAll(body, r->maskReplacement_)
                                           : std::string("(mask failed)");
      Bytes(body.data(), static_cast<uint32_t>(body.size()));
    }
  }
  EndBlock();
}

void CContextHttx::LogCookies(CRequestHttx* r) {
  // With WinInet cookies turned off, the request's extra header is logged instead of the cookie
  // store.
  if (r->openFlags_ & INTERNET_FLAG_NO_COOKIES) {
    Bytes(r->extraHeader_.data(), static_cast<uint32_t>(r->extraHeader_.size()));
    return;
  }
  const std::string url = r->url_.Url();
  if (url.empty()) return;
  // A cookie set larger than 4096 bytes makes the call fail, and then nothing is logged.
  std::string cookies(4096, '\0');
  DWORD size = static_cast<DWORD>(cookies.size());
  if (!::InternetGetCookieExA(url.c_str(), nullptr, &cookies[0], &size, INTERNET_COOKIE_HTTPONLY,
                              nullptr) ||
      !size)
    return;
  // The text is cut at its first zero byte, so the terminator WinInet writes is not logged.
  cookies.resize(std::strlen(cookies.c_str()));
  if (cookies.empty()) return;
  Field("IE Cookie:", std::string());
  Bytes(cookies.data(), static_cast<uint32_t>(cookies.size()));
}

void CContextHttx::LogCompleted(CRequestHttx* r) {
  if (!log_) return;
  Heading("Request completed");
  Field("Path: ", r->url_.PathAndQuery());
  NumberField("Id:   ", static_cast<uint32_t>(r->id_));
  EndBlock();
}

void CContextHttx::LogProgress(CRequestHttx* r) {
  if (!log_) return;
  Heading("Request progress");
  Field("Path: ", r->url_.PathAndQuery());
  NumberField("Id:   ", static_cast<uint32_t>(r->id_));
  NumberField("Size: ", r->cycleBytes_);
  EndBlock();
}

void CContextHttx::LogReceived(CRequestHttx* r) {
  if (!log_) return;
  Heading("Request data received <<<");
  Field("Path: ", r->url_.PathAndQuery());
  NumberField("Id:   ", static_cast<uint32_t>(r->id_));
  NumberField("Httx: ", r->status_);
  if (r->responseHeaders_.Size()) {
    std::string headers;
    r->responseHeaders_.ToString(headers);
    // QueryText appends two zero bytes to the headers, and strlen trims them.
    headers.resize(std::strlen(headers.c_str()));
    Field("Header:", std::string());
    Bytes(headers.data(), static_cast<uint32_t>(headers.size()));
  }
  if (r->response_.Size()) {
    NumberField("Size: ", r->response_.Size());
    Field("Data:", std::string());
    Bytes(r->response_.Data(), r->response_.Size());
  }
  EndBlock();
}

void CContextHttx::LogRedirected(CRequestHttx* r, const std::string& url) {
  if (!log_) return;
  Heading("Request redirected");
  Field("Url:  ", url);
  NumberField("Id:   ", static_cast<uint32_t>(r->id_));
  EndBlock();
}

void CContextHttx::LogCanceling(CRequestHttx* r) {
  if (!log_) return;
  Heading("Canceling request");
  Field("Path: ", r->url_.PathAndQuery());
  NumberField("Id:   ", static_cast<uint32_t>(r->id_));
  EndBlock();
}

void CContextHttx::LogError(int64_t code) {
  // Code 0 means no error and writes nothing; -1 is logged as a bare "Failed" with no system text.
  if (!log_ || code == 0) return;
  if (code == -1) {
    Field("Failed", std::string());
  } else {
    const DWORD value = static_cast<DWORD>(code);
    // Example: 12029 falls in 12000 to 12174 and gives the field "WinInet error 12029:", followed
    // by wininet.dll's message text.
    const char* kind = (value >= 10000 && value <= 11999)   ? "Winsock error"
                       : (value >= 12000 && value <= 12174) ? "WinInet error"
                                                            : "Error";
    char line[64];
    std::snprintf(line, sizeof line, "%s %lu:", kind, static_cast<unsigned long>(value));
    Field(line, std::string());
    const std::string text = MessageText(value);
    Bytes(text.data(), static_cast<uint32_t>(text.size()));
  }
  EndBlock();
}

}  // namespace NetEx
