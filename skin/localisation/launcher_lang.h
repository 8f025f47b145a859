// One language of the launcher: its string table (a ".lso" file) and the
// names and locale that go with it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace skin {

// The ".lso" file, little-endian: the count of strings (uint32), a reserved
// uint32 that must be 0, then for each string its byte length (uint32) and
// that many bytes of UTF-8 text without a terminator.
class CLauncherLang {
 public:
  // The locale of localeName is created for LC_ALL (none when the name is
  // empty or unknown to the C runtime), and its LCID looked up (0 when the
  // name is empty).
  CLauncherLang(std::string longName, std::string code, std::string localeName, int id);
  virtual ~CLauncherLang();
  CLauncherLang(const CLauncherLang&) = delete;
  CLauncherLang& operator=(const CLauncherLang&) = delete;

  // Reads the strings from the bytes of a ".lso" file, replacing any read
  // before. False for a non-zero reserved field, a count of 0 or data that
  // ends before the last string does; then no strings are kept.
  bool Load(const uint8_t* bytes, size_t length);

  size_t Count() const { return strings_.size(); }
  // String index converted from UTF-8; empty outside 0 .. Count() - 1.
  std::wstring GetString(int index) const;
  // The UTF-8 bytes of string index (always NUL-terminated) and their
  // count; null outside the table.
  const char* Utf8(int index, uint32_t* length = nullptr) const;

  const std::string& LongName() const { return longName_; }
  const std::string& Code() const { return code_; }
  const std::string& LocaleName() const { return localeName_; }
  _locale_t Locale() const { return locale_.get(); }
  LCID Lcid() const { return lcid_; }
  int Id() const { return id_; }

 private:
  struct Text {
    uint32_t length = 0;
    std::unique_ptr<char[]> bytes;  // length bytes and a NUL
  };
  struct LocaleRelease {
    void operator()(_locale_t locale) const { _free_locale(locale); }
  };

  std::vector<Text> strings_;
  std::string longName_;
  std::string code_;
  std::string localeName_;
  std::unique_ptr<std::remove_pointer<_locale_t>::type, LocaleRelease> locale_;
  LCID lcid_ = 0;
  int id_ = 0;
};

}  // namespace skin
