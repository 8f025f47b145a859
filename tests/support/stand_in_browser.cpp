// StandInBrowser.exe: the web browser of tests that click a link of the
// launcher. A test registers it as the prefix's program for http addresses;
// it fetches nothing, appends the address it was asked to open (its command
// line after the program, without enclosing quotes, UTF-8, one line per
// start) to
// "StandInBrowser.opened.txt" beside itself, and ends.
#include <windows.h>

#include <string>

#include "core/file.h"
#include "core/text.h"

namespace {

// The command line without the program (quoted or not) and the blanks
// after it; one argument in quotes loses them.
std::wstring Arguments(const wchar_t* line) {
  std::wstring rest(line);
  const size_t end = rest.empty() || rest[0] != L'"' ? rest.find(L' ') : rest.find(L'"', 1);
  if (end == std::wstring::npos) return std::wstring();
  rest.erase(0, end + 1);
  rest.erase(0, rest.find_first_not_of(L' '));
  if (rest.size() >= 2 && rest.front() == L'"' && rest.back() == L'"')
    rest = rest.substr(1, rest.size() - 2);
  return rest;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring record = core::ModuleFolder() + L"\\StandInBrowser.opened.txt";
  const std::string line = core::WideToUtf8(Arguments(::GetCommandLineW())) + "\n";
  core::CFileT<wchar_t> file = core::OpenFile(record, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
  return file.IsOpen() && core::WriteAll(file.Get(), line.data(), line.size()) ? 0 : 1;
}
