// The installation's entry in the system's list of installed programs: the
// key "<full name> <slot>" under the system's Uninstall key of
// HKEY_LOCAL_MACHINE, with its seven string values.
#pragma once

#include <string>

#include "core/assistant_protocol.h"

namespace assistant {

// "SOFTWARE\...\Uninstall\<full name> <slot>".
std::wstring UninstallKeyPath(const std::wstring& fullName, int slot);

// The desktop shortcut of the installation in slot: the desktop folder of
// the record, the shown name of the shortcut name, ".lnk".
std::wstring DesktopShortcutPath(const core::AssistantRecord& record, int slot);

// Deletes the entry's key with its subkeys and writes it anew for the
// installation of record in slot. False (detail in GetLastError) when the
// key cannot be created; values that cannot be written are left out.
bool WriteUninstallEntry(const core::AssistantRecord& record, int slot);

// The desktop shortcut path that the entry's UninstallString names (the
// text between its third and fourth double quote); empty when the key or
// the value is missing or has fewer quotes.
std::wstring ReadDesktopShortcutPath(const std::wstring& keyPath);

// Deletes the key with its subkeys; false when it stays.
bool DeleteUninstallEntry(const std::wstring& keyPath);

}  // namespace assistant
