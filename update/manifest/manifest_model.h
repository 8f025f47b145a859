// Building the model of an update manifest from its parsed document: the
// tables of the new manifest, the file table of the previous one, and the
// launcher the new one brings.
#pragma once

#include <atomic>
#include <set>
#include <string>

#include <tinyxml2.h>

#include "update/manifest/manifest_types.h"

namespace update {

// Parses manifest text into doc. False when the text is empty, not
// well-formed XML or has no element: such a new manifest is invalid.
bool ParseManifestText(const std::string& text, tinyxml2::XMLDocument* doc);

// pp32 on 32-bit Windows, pp64 on 64-bit Windows (also for a 32-bit
// process under WOW64).
int32_t SystemPlatform();

struct ManifestOptions {
  int32_t platform = pp32;             // the running system's, SystemPlatform()
  std::set<std::wstring> addPackages;  // "add" packs that take part
  bool addOnly = false;                // record only the files of "add" packs
  std::string language;                // the current language code, e.g. "en"
  const std::atomic<bool>* stop = nullptr;  // set: stop early, answer true
};

// Fills packs, newFiles, increments, extApps, intApps, ignorePaths and
// ignoreMasks from the document. False for a document without a root, an
// IGNORE entry without a file, or a FILE, IGNORE or application EXEC path
// that would leave the installation folder (named in model->unsafePath). True, with what was
// read so far, when options.stop is set.
bool BuildNewModel(const tinyxml2::XMLDocument& doc, const ManifestOptions& options,
                   NewManifest* model);

// Fills oldFiles from the previous document ("full", "int" and requested
// "add" packs of the platform). False for a document without a root or a
// FILE path that would leave the installation folder.
bool BuildPreviousModel(const tinyxml2::XMLDocument& doc, const ManifestOptions& options,
                        PreviousManifest* model);

// The launcher the manifest brings. False when launcherVersion or a numeric
// launcherSize is missing, or when the version holds a character that a
// file name cannot (it names the launcher's part file): no self-update is
// then possible.
bool ReadLauncherInfo(const tinyxml2::XMLDocument& doc, LauncherInfo* info);

// The root attribute name of the document; "" when absent.
std::string RootAttribute(const tinyxml2::XMLDocument& doc, const char* name);

// The clientVersion of the new manifest equals the previous one from the
// start up to and including the new value's second "." (the previous value
// must have a "." there too); without a second ".", the whole values.
bool ClientVersionMatches(const std::string& newVersion, const std::string& oldVersion);

// A relative path (lower-cased, folders with a trailing backslash) that the
// clean-up must keep: named in ignorePaths, or its file name or "*" and its
// extension in ignoreMasks.
bool IsIgnored(const std::wstring& relativePath, const std::set<std::wstring>& ignorePaths,
               const std::set<std::wstring>& ignoreMasks);

}  // namespace update
