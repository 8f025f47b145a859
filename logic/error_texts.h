// The texts the launcher composes for what went wrong: a failed download
// (HTTP status, the WinInet message of its error, the server's maintenance
// notice), the log line of a failed request, and the boxes of a system and
// a file error. Pure functions of their arguments, the current language's
// string table and the system's message tables; nothing is shown or logged
// here.
#pragma once

#include <cstdint>
#include <string>

namespace logic {

// The system's message for a WinInet (or Windows) error code, as the
// message table of wininet.dll has it, without its closing line end. Empty
// for code 0 or when there is no message.
std::wstring WinInetDescription(uint32_t code);

// The text of a failed download of job (download::CDownloader::Job) with
// the request's error code, HTTP status, the answer body (UTF-8, given
// with 502 and 503) and description (WinInetDescription of code). With a
// description: "Network error", the status, the code, a line of one space
// and the description. Without: a title (the runtime package's own for
// eJob_Kb; "Network error" for 502, 503 or an empty answer; else the
// answer itself), the status and the code. For 502 and 503 the server's
// maintenance notice replaces it (BuildMaintenanceText).
std::wstring ComposeDownloadFailure(int32_t job, uint32_t code, int32_t status,
                                    const std::string& answer, const std::wstring& description);

// Replaces *text by the maintenance notice of answer (a 502 or 503 body) in
// the current language: its first line, and its second with the end time
// in the language's long date and short time (without seconds); the
// launcher's own default notice when answer cannot be read; the closing
// sentence appended when no end time is shown. *text stays as it is when
// the language's date or time pattern cannot be read.
void BuildMaintenanceText(const std::string& answer, std::wstring* text);

// pattern (a Windows time format such as "h:mm:ss tt") without its seconds
// and the separator before them ("h:mm tt"); hour, minute, AM/PM fields
// and quoted texts stay.
std::wstring TimePatternWithoutSeconds(const std::wstring& pattern);

// The log line of a failed request name (its continuation lines included,
// without the blank lines around it).
std::wstring NetErrorLogText(const std::wstring& name, uint32_t code,
                             const std::wstring& description, int32_t status);

// The system's message for code (in English where the system has it), its
// line ends made spaces, after text and ": ". Only text when the system has
// no message for code; only the message when text is empty.
std::wstring SystemErrorText(const std::wstring& text, uint32_t code);

// The text of a file the update could not write: "Unable to unpack
// updates", "Cannot create file: " and the file's name (the part of
// utf8Path after its last backslash), then for a code other than 0 the code
// and, when the system has one, its message.
std::wstring FileErrorText(const std::string& utf8Path, uint32_t code);

}  // namespace logic
