// The pieces the shortcut routines share: a shell link object with its two
// interfaces, and the tidying of a folder that held shortcuts.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <shobjidl.h>

#include <string>

#include "core/handle.h"

namespace shell {

// A shell link object, through which a .lnk file is written or read.
struct ShellLink {
  core::CScopedComPtr<IShellLinkW> link;
  core::CScopedComPtr<IPersistFile> file;
};

// Creates the object (COM must be initialised). False when the system has
// no shell link class or the object lacks either interface.
bool MakeShellLink(ShellLink* object);

// Tidies a folder that held shortcuts: one holding nothing but the
// "Desktop.ini" of a folder icon loses it, and with it the folder. Returns
// whether the folder is (now) empty or gone; the caller removes an empty one.
bool TidyShortcutFolder(const std::wstring& folder);

}  // namespace shell
