// The names an installation slot gives: the registry value that holds the
// slot's folder, and the names shown for the installation in it. The
// assistant registers installations under them and the launcher finds its
// own shortcuts by them.
#pragma once

#include <string>

namespace core {

// "Directory" for slot 0, "Directory<slot>" for the others.
std::wstring SlotValueName(int slot);
// name for slot 0 or none (-1), "<name> (<slot + 1>)" for the others.
std::wstring ShownName(const std::wstring& name, int slot);

}  // namespace core
