// The licence text from the server's licence answer, made ready for the
// rich-text renderer of the terms page.
#pragma once

#include <string>
#include <string_view>

#include "core/log/launcher_log.h"

namespace skin {

// The text of the answer's LICENSE element (the answer's root element, or
// a child of it) with every "<br/>" turned into a line feed and then every
// "&nbsp;" into a space, as wide text in *licence. Writes "License
// received" and, on success, "License Ready" to log (which may be null).
// False, with *licence untouched, when the answer is not XML or LICENSE
// holds no text: the caller reports the licence download as failed.
bool PrepareLicenceText(std::string_view answer, core::CLogImplW* log, std::wstring* licence);

}  // namespace skin
