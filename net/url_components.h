// A URL split into scheme, host, port, credentials, path and an ordered table
// of query arguments, as the network code builds and merges request URLs.
// Narrow text throughout (URLs are ASCII on the wire).
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <map>
#include <string>

class CUrlComponents {
 public:
  // Scheme numbers besides WinInet's own (3 HTTP, 4 HTTPS).
  static constexpr int32_t kSchemeNone = -1;      // a host but no scheme: "host1/a/b"
  static constexpr int32_t kSchemeRelative = -2;  // only a path and query: "/x?a=1"
  // Size of the scratch buffers; longer texts are refused.
  static constexpr size_t kMaxText = 2084;
  static constexpr size_t kMaxUrl = 2076;

  using Args = std::map<std::string, std::string>;

  CUrlComponents() = default;
  virtual ~CUrlComponents() = default;
  CUrlComponents(const CUrlComponents&) = default;
  CUrlComponents& operator=(const CUrlComponents&) = default;

  // Cracks text into parts (pointers into text, or into scratch when a
  // scheme had to be supplied). Sets *schemeNumber to kSchemeNone or
  // kSchemeRelative when the text lacked a scheme or a host.
  virtual bool Crack(const char* text, URL_COMPONENTSA* parts, char* scratch, DWORD scratchSize,
                     int32_t* schemeNumber);

  // Replaces every part by those of text; an empty or null text gives an
  // empty URL (true). False for a text longer than kMaxUrl or one that does
  // not crack; the URL is then empty.
  bool SetUrl(const char* text);
  bool SetUrl(const std::string& text) { return SetUrl(text.c_str()); }
  // Replaces the argument table by the query text ("?b=2&a=1", "#k").
  void SetArgs(const char* text);
  // Sets one argument; false for an empty name.
  bool AddArg(const std::string& name, const std::string& value = std::string());
  // Rebuilds the query text from the table when the arguments changed.
  void BuildQuery();
  // Rebuilds the whole URL when anything changed; false when WinInet
  // refuses the parts.
  bool BuildUrl();
  // "scheme://user:password@host:port" without path; empty without a scheme
  // and host.
  std::string ServerUrl() const;
  // The object name of a request: path followed by the query.
  std::string PathAndQuery() const;
  // Puts base's server in front of this URL: scheme, host, port and
  // credentials of base, base's path before this path and, with
  // inheritArgs, base's arguments this URL lacks. False (nothing changed)
  // when base has no host.
  bool MergeBase(const CUrlComponents& base, bool inheritArgs);
  // Same argument table (names and values).
  bool SameArgs(const CUrlComponents& other) const { return args_ == other.args_; }
  // Takes other's arguments (the query text is rebuilt, or cleared when
  // the table is empty).
  void ReplaceArgs(const CUrlComponents& other);

  // The whole URL, rebuilt first when a part changed.
  const std::string& Url();
  bool IsEmpty() const { return host_.empty() && path_.empty() && args_.empty(); }
  const std::string& SchemeText() const { return schemeText_; }
  int32_t SchemeNumber() const { return schemeNumber_; }
  const std::string& Host() const { return host_; }
  uint16_t Port() const { return port_; }
  const std::string& User() const { return user_; }
  const std::string& Password() const { return password_; }
  const std::string& Path() const { return path_; }
  const Args& Arguments() const { return args_; }
  // The query as last built (see BuildQuery).
  const std::string& Query() const { return query_; }
  char Separator() const { return separator_; }

 private:
  void Clear();
  // The query text the argument table gives.
  std::string QueryText() const;
  // InternetCreateUrlA of the server parts and, when withPath, path and
  // query; false when WinInet refuses.
  bool CreateUrl(bool withPath, std::string* out) const;

  std::string url_;
  std::string schemeText_;
  int32_t schemeNumber_ = 0;
  std::string host_;
  uint16_t port_ = 0;
  std::string user_;
  std::string password_;
  std::string path_;
  Args args_;
  std::string query_;
  char separator_ = '?';
  bool argsChanged_ = false;
  bool urlChanged_ = false;
};
