// The prefix's list of files to delete or rename at the next start of
// Windows ("PendingFileRenameOperations"), which tests that register files
// there read and tidy again: the prefix is shared by all tests.
#pragma once

#include <string>
#include <vector>

namespace test {

// The pending operations: pairs of texts, the file ("\??\" and its path)
// and its new name (empty for a deletion).
std::vector<std::wstring> PendingOperations();

// Takes every operation whose file path contains part out of the list.
void ForgetOperationsUnder(const std::wstring& part);

}  // namespace test
