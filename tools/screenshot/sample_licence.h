// The sample licence the screenshots show on the terms page, where the
// launcher shows the distributor's licence: a short text in the licence's
// HTML subset, one per shipped language.
#pragma once

#include <string>

namespace screenshot {

// The sample licence (UTF-8) in the language with code; the English one
// for any other code.
const char* SampleLicence(const std::string& code);

}  // namespace screenshot
