// The product's names in the embedded configuration of the built launcher,
// under which its installations are registered and shown.
#pragma once

namespace e2e {

extern const wchar_t kFullName[];
extern const wchar_t kRegPath[];

}  // namespace e2e
