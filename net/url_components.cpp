/*
 * Parses a URL text into scheme, host, port, user, password, path and a map of query arguments,
 * and builds text back from them. SetUrl cracks the text with WinInet; when that fails it retries
 * the text as host and path, then as a bare path and query, and SetArgs splits the query into
 * args_. Changes only set argsChanged_ or urlChanged_: url_ and query_ are rebuilt lazily by Url()
 * through BuildQuery and CreateUrl, so they can lag until then. MergeBase fills a URL from a base.
 */
#include "net/url_components.h"

#include <cstring>
#include <vector>

namespace {

const char kHttpPrefix[] = "http://";
const size_t kHttpPrefixLength = sizeof kHttpPrefix - 1;

// Every length 1: WinInet returns pointers into the cracked text.
void PrepareParts(URL_COMPONENTSA* parts) {
  std::memset(parts, 0, sizeof *parts);
  parts->dwStructSize = sizeof *parts;
  parts->dwSchemeLength = 1;
  parts->dwHostNameLength = 1;
  parts->dwUserNameLength = 1;
  parts->dwPasswordLength = 1;
  parts->dwUrlPathLength = 1;
  parts->dwExtraInfoLength = 1;
}

// Length 0 makes WinInet read up to the text's zero byte; the scratch copies below pass their
// length explicitly.
bool CrackText(const char* text, DWORD length, URL_COMPONENTSA* parts) {
  PrepareParts(parts);
  return ::InternetCrackUrlA(text, length, 0, parts) != FALSE;
}

std::string Part(const char* text, DWORD length) {
  // A part WinInet left unset, with a null pointer or length 0, becomes empty text.
  return (text && length) ? std::string(text, length) : std::string();
}

}  // namespace

bool CUrlComponents::Crack(const char* text, URL_COMPONENTSA* parts, char* scratch,
                           DWORD scratchSize, int32_t* schemeNumber) {
  const size_t length = std::strlen(text);
  // The first try takes the text as a full URL; a crack that yields no host falls through to the
  // next tries.
  bool cracked = CrackText(text, 0, parts);
  if (cracked && parts->dwHostNameLength) {
    *schemeNumber = parts->nScheme;
    return true;
  }
  // Any failure other than an unrecognised scheme is final, and the last error stays WinInet's.
  if (!cracked && ::GetLastError() != ERROR_INTERNET_UNRECOGNIZED_SCHEME) return false;

  // No scheme: try the text as "host/path".
  if (kHttpPrefixLength + 1 + length >= scratchSize) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  std::memcpy(scratch, kHttpPrefix, kHttpPrefixLength);
  std::memcpy(scratch + kHttpPrefixLength, text, length + 1);
  cracked = CrackText(scratch, static_cast<DWORD>(kHttpPrefixLength + length), parts);
  // A host found now means the text was "host/path"; it is marked kSchemeNone, so SetUrl keeps no
  // scheme text.
  if (cracked && parts->dwHostNameLength) {
    *schemeNumber = kSchemeNone;
    return true;
  }
  // Only an invalid-URL failure goes on to the path-only try.
  if (!cracked && ::GetLastError() != ERROR_INTERNET_INVALID_URL) return false;

  // Only a path and query: crack it behind a stand-in host, which is
  // dropped again.
  scratch[kHttpPrefixLength] = 'h';
  std::memcpy(scratch + kHttpPrefixLength + 1, text, length + 1);
  if (!CrackText(scratch, static_cast<DWORD>(kHttpPrefixLength + 1 + length), parts))
    return false;
  parts->lpszHostName = nullptr;
  parts->dwHostNameLength = 0;
  parts->nPort = 0;
  *schemeNumber = kSchemeRelative;
  return true;
}

void CUrlComponents::Clear() {
  url_.clear();
  schemeText_.clear();
  schemeNumber_ = 0;
  host_.clear();
  port_ = 0;
  user_.clear();
  password_.clear();
  path_.clear();
  args_.clear();
  query_.clear();
  separator_ = '?';
  argsChanged_ = false;
  urlChanged_ = false;
}

bool CUrlComponents::SetUrl(const char* text) {
  Clear();
  // Null or empty text leaves everything cleared and counts as success.
  if (!text || !*text) return true;
  if (std::strlen(text) > kMaxUrl) {
    ::SetLastError(ERROR_INTERNET_INVALID_URL);
    return false;
  }
  std::vector<char> scratch(kMaxText + 1);
  URL_COMPONENTSA parts;
  int32_t number = 0;
  if (!Crack(text, &parts, scratch.data(), static_cast<DWORD>(scratch.size()), &number)) {
    // A failed crack leaves the object fully cleared, not half set.
    Clear();
    return false;
  }
  schemeNumber_ = number;
  // Scheme text is kept only for a positive scheme number, so texts cracked as host/path or as a
  // bare path keep none.
  if (number > 0) schemeText_ = Part(parts.lpszScheme, parts.dwSchemeLength);
  host_ = Part(parts.lpszHostName, parts.dwHostNameLength);
  port_ = parts.nPort;
  user_ = Part(parts.lpszUserName, parts.dwUserNameLength);
  password_ = Part(parts.lpszPassword, parts.dwPasswordLength);
  path_ = Part(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (!path_.empty() && path_.back() == '/') path_.pop_back();
  const std::string extra = Part(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  SetArgs(extra.c_str());
  urlChanged_ = true;
  return true;
}

void CUrlComponents::SetArgs(const char* text) {
  args_.clear();
  argsChanged_ = true;
  if (!text || !*text) return;
  // Text with none of ?, # or & yields no arguments; "a=1&b" is still split, because & is found,
  // and the separator becomes '?'.
  const char* first = std::strpbrk(text, "?#&");
  if (!first) return;
  const char* rest = text;
  separator_ = '?';
  // The first ? or # sets the separator, and everything before it is skipped: for "x?a=1" only a=1
  // is kept.
  if (*first == '?' || *first == '#') {
    separator_ = *first;
    rest = first + 1;
  }
  while (*rest) {
    const size_t length = std::strcspn(rest, "?#&");
    if (length) {
      const std::string piece(rest, length);
      const size_t equals = piece.find('=');
      // A later piece with the same name overwrites the earlier one; a piece without = maps to an
      // empty value.
      if (equals == std::string::npos)
        args_[piece] = std::string();
      else
        args_[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
    rest += length;
    if (*rest) ++rest;
  }
  // A piece such as "=x" has no name; it cannot be sent back.
  args_.erase(std::string());
}

bool CUrlComponents::AddArg(const std::string& name, const std::string& value) {
  // Empty names are refused, as SetArgs also drops the empty key.
  if (name.empty()) return false;
  args_[name] = value;
  argsChanged_ = true;
  urlChanged_ = true;
  return true;
}

void CUrlComponents::ReplaceArgs(const CUrlComponents& other) {
  args_ = other.args_;
  argsChanged_ = true;
  urlChanged_ = true;
  // An empty map clears query_ at once; otherwise query_ is rebuilt by the next BuildQuery.
  if (args_.empty()) query_.clear();
}

std::string CUrlComponents::QueryText() const {
  std::string query;
  for (const auto& arg : args_) {
    // The first argument takes separator_ and later ones take &; an empty value is written without
    // =, so "a=" comes back as "a".
    query += query.empty() ? separator_ : '&';
    query += arg.first;
    if (!arg.second.empty()) query += "=" + arg.second;
  }
  return query;
}

void CUrlComponents::BuildQuery() {
  if (!argsChanged_) return;
  query_ = QueryText();
  argsChanged_ = false;
}

bool CUrlComponents::CreateUrl(bool withPath, std::string* out) const {
  URL_COMPONENTSA parts = {};
  parts.dwStructSize = sizeof parts;
  bool cut = false;
  // A positive scheme number is passed as it is; a scheme known only by its text goes as
  // INTERNET_SCHEME_UNKNOWN together with that text.
  if (schemeNumber_ > 0) {
    parts.nScheme = static_cast<INTERNET_SCHEME>(schemeNumber_);
  } else if (!schemeText_.empty()) {
    parts.nScheme = INTERNET_SCHEME_UNKNOWN;
    parts.lpszScheme = const_cast<char*>(schemeText_.c_str());
    parts.dwSchemeLength = static_cast<DWORD>(schemeText_.size());
  } else {
    // No scheme: WinInet writes "http://", which is cut again.
    parts.nScheme = INTERNET_SCHEME_HTTP;
    cut = true;
  }
  auto set = [](const std::string& text, LPSTR* pointer, DWORD* length) {
    // Empty parts keep a null pointer and length 0 in the zeroed structure.
    if (text.empty()) return;
    *pointer = const_cast<char*>(text.c_str());
    *length = static_cast<DWORD>(text.size());
  };
  set(host_, &parts.lpszHostName, &parts.dwHostNameLength);
  parts.nPort = port_;
  set(user_, &parts.lpszUserName, &parts.dwUserNameLength);
  set(password_, &parts.lpszPassword, &parts.dwPasswordLength);
  if (withPath) {
    set(path_, &parts.lpszUrlPath, &parts.dwUrlPathLength);
    set(query_, &parts.lpszExtraInfo, &parts.dwExtraInfoLength);
  }
  // Output is limited to kMaxText characters plus the zero; when InternetCreateUrlA fails, this
  // returns false.
  std::vector<char> buffer(kMaxText + 1);
  DWORD length = static_cast<DWORD>(buffer.size());
  if (!::InternetCreateUrlA(&parts, 0, buffer.data(), &length)) return false;
  // On success WinInet sets length to the characters written, not counting the zero.
  out->assign(buffer.data(), length);
  if (cut && out->compare(0, kHttpPrefixLength, kHttpPrefix) == 0) out->erase(0, kHttpPrefixLength);
  return true;
}

bool CUrlComponents::BuildUrl() {
  if (!argsChanged_ && !urlChanged_) return true;
  BuildQuery();
  bool built = true;
  // A relative URL, or one without host, is path plus query alone: "/a" with "?x=1" gives
  // "/a?x=1".
  if (schemeNumber_ != kSchemeRelative && !host_.empty()) {
    std::string text;
    built = CreateUrl(true, &text);
    // A failed build leaves url_ empty and still clears urlChanged_, so later Url() calls return
    // empty until something changes.
    url_ = built ? text : std::string();
  } else {
    url_ = path_ + query_;
  }
  urlChanged_ = false;
  return built;
}

const std::string& CUrlComponents::Url() {
  BuildUrl();
  return url_;
}

std::string CUrlComponents::ServerUrl() const {
  std::string text;
  // Only a URL with a host gives server text: scheme, user, password, host and port, without path
  // or query.
  if (host_.empty() || schemeNumber_ == kSchemeRelative) return text;
  if (!CreateUrl(false, &text)) text.clear();
  return text;
}

std::string CUrlComponents::PathAndQuery() const {
  // Uses the current arguments even before BuildQuery has run, without changing this const object.
  return path_ + (argsChanged_ ? QueryText() : query_);
}

bool CUrlComponents::MergeBase(const CUrlComponents& base, bool inheritArgs) {
  // A base without host merges nothing and returns false, leaving this URL untouched.
  if (base.host_.empty()) return false;
  schemeText_ = base.schemeText_;
  schemeNumber_ = base.schemeNumber_;
  host_ = base.host_;
  port_ = base.port_;
  user_ = base.user_;
  password_ = base.password_;
  // The base path goes in front of this path: base "/api" with path "/v1" gives "/api/v1".
  path_ = base.path_ + path_;
  // With inheritArgs false only this URL's own arguments remain.
  if (inheritArgs) {
    for (const auto& arg : base.args_) args_.insert(arg);  // its own win
  }
  argsChanged_ = true;
  urlChanged_ = true;
  return true;
}
