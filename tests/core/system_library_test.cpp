// Functions of system libraries found when first asked for.
#include "core/system_library.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemLibrary, FunctionsComeFromTheSystemFolderAndMissingOnesAreNull) {
  // GetTickCount is looked up by name and called through the typed pointer.
  auto* tickCount = core::SystemFunction<decltype(::GetTickCount)>(L"kernel32.dll", "GetTickCount");
  ASSERT_NE(nullptr, tickCount);
  EXPECT_NE(0u, tickCount());
  const struct {
    const wchar_t* file;
    const char* name;
    DWORD error;
  } missing[] = {
      {L"kernel32.dll", "NoSuchFunctionAnywhere", ERROR_PROC_NOT_FOUND},
      {L"no_such_library_here.dll", "GetTickCount", ERROR_MOD_NOT_FOUND},
  };
  // Clearing the last error first means the expected code, not-found procedure versus not-found
  // module, must come from SystemLibraryProc's own failed lookup.
  for (const auto& m : missing) {
    ::SetLastError(0);
    EXPECT_EQ(nullptr, core::SystemLibraryProc(m.file, m.name)) << m.name;
    EXPECT_EQ(m.error, ::GetLastError()) << m.name;
  }
}

}  // namespace
