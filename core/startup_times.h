// Time stamps of the launcher's start-up stages, from process creation to
// the first painted page, for the first-paint benchmark. Marking a stage
// costs one counter read; the stamps are written out only when the
// environment names a file for them, which the benchmark alone does.
#pragma once

namespace core {

// The environment variable that names the file WriteStartupTimes writes.
const wchar_t kStartupTimesVariable[] = L"LAUNCHER_STARTUP_TIMES";

// Notes that the stage name (a string literal: the pointer is kept) ended
// now. Marks past the first few dozen are dropped. UI thread only.
void MarkStartupStage(const wchar_t* name);

// Writes every mark so far to the file named by kStartupTimesVariable, one
// line "name<TAB>milliseconds since process creation" each, replacing the
// file. Does nothing without the variable; later calls do nothing either.
// False when the file could not be written (detail in GetLastError).
bool WriteStartupTimes();

}  // namespace core
