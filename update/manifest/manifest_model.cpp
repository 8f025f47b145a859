#include "update/manifest/manifest_model.h"

#include <windows.h>

#include <cstring>

#include "core/archive/entry_name.h"
#include "core/text.h"
#include "update/manifest/manifest_parse.h"

namespace update {
namespace {

bool Stopped(const ManifestOptions& options) {
  return options.stop && options.stop->load();
}

// A path that would land outside the installation folder. The empty path
// (an element after the FILE entries without a file) names no file and is
// kept as the manifest gives it.
bool IsUnsafePath(const std::wstring& path) {
  return !path.empty() && core::IsUnsafeEntryName(core::WideToUtf8(path));
}

// The launcher's version becomes part of its part file's name in "tmp":
// no folder separator, drive colon, wildcard or control character.
bool FitsInFileName(const char* text) {
  for (const char* c = text; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || std::strchr("\\/:*?\"<>|", *c)) return false;
  return true;
}

bool ForPlatform(const PackInfo& pack, int32_t platform) {
  return pack.platform == ppAll || pack.platform == platform;
}

// Calls read(element, pack) for each PACK of the root that is meant for
// options.platform, in order, until it returns false (a refused manifest).
// False without a root or on a refusal; a stop ends the walk with true.
template <class Read>
bool ForEachPack(const tinyxml2::XMLDocument& doc, const ManifestOptions& options, Read read) {
  const tinyxml2::XMLElement* root = doc.RootElement();
  if (!root) return false;
  for (const tinyxml2::XMLElement* element = root->FirstChildElement("PACK"); element;
       element = element->NextSiblingElement("PACK")) {
    if (Stopped(options)) return true;
    PackInfo pack;
    ParsePack(element, &pack);
    if (ForPlatform(pack, options.platform) && !read(element, pack)) return false;
  }
  return true;
}

// Reads the FILE entries of a PACK into table; false (with *unsafe set) on
// a path that leaves the installation folder.
bool ReadFiles(const tinyxml2::XMLElement* pack, const FileInfo& proto, FileTable* table,
               std::wstring* unsafe) {
  for (const tinyxml2::XMLElement* entry = FirstFileEntry(pack); entry;
       entry = NextFileEntry(entry)) {
    std::wstring path;
    FileInfo info = proto;
    ParseFile(entry, &path, &info.crc, &info.size);
    if (IsUnsafePath(path)) {
      *unsafe = path;
      return false;
    }
    if (table) (*table)[path] = info;
  }
  return true;
}

bool ReadIgnore(const tinyxml2::XMLElement* root, NewManifest* model) {
  const tinyxml2::XMLElement* ignore = root->FirstChildElement("IGNORE");
  for (const tinyxml2::XMLElement* entry = FirstFileEntry(ignore); entry;
       entry = NextFileEntry(entry)) {
    const char* file = entry->Attribute("file");
    if (!file || !*file) return false;
    const std::wstring value = LowerPath(core::Utf8ToWide(file));
    if (value.size() > 2 && value[0] == L'*' && value[1] == L'\\') {
      model->ignoreMasks.insert(value.substr(2));
    } else if (IsUnsafePath(value)) {
      model->unsafePath = value;
      return false;
    } else {
      model->ignorePaths.insert(value);
    }
  }
  return true;
}

}  // namespace

bool ParseManifestText(const std::string& text, tinyxml2::XMLDocument* doc) {
  if (text.empty()) return false;
  if (doc->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
  return doc->RootElement() != nullptr;
}

int32_t SystemPlatform() {
#ifdef _WIN64
  return pp64;
#else
  BOOL wow64 = FALSE;
  return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64 ? pp64 : pp32;
#endif
}

bool BuildNewModel(const tinyxml2::XMLDocument& doc, const ManifestOptions& options,
                   NewManifest* model) {
  const bool read = ForEachPack(doc, options, [&](const tinyxml2::XMLElement* element,
                                                  const PackInfo& pack) {
    model->packs[pack.file] = pack;

    FileInfo proto;
    proto.pack = pack.file;
    proto.type = pack.type;
    FileTable* table = nullptr;
    switch (pack.type) {
      case ptIncrement:
        model->increments.push_back(IncrementInfo());
        model->increments.back().pack = pack.file;
        model->increments.back().size = pack.size;
        table = &model->increments.back().files;
        break;
      case ptExt: {
        ExtAppInfo app;
        if (ParseExtApp(element, options.language, &app)) {
          // The launcher starts installFolder\exec, elevated when it can.
          if (IsUnsafePath(app.exec)) {
            model->unsafePath = app.exec;
            return false;
          }
          app.pack = pack.file;
          proto.exec = app.exec;
          model->extApps.push_back(app);
        }
        break;
      }
      case ptInt: {
        IntAppInfo app;
        if (ParseIntApp(element, options.language, &app)) {
          if (IsUnsafePath(app.exec)) {
            model->unsafePath = app.exec;
            return false;
          }
          app.pack = pack.file;
          model->intApps.push_back(app);
        }
        break;
      }
      case ptAdd:
        if (!options.addPackages.count(pack.file)) return true;
        break;
      default:
        break;
    }
    if (pack.type == ptAdd || (!options.addOnly && pack.type != ptUnknown && !table))
      table = &model->newFiles;
    // Files that are not recorded are still checked: an unsafe path makes
    // the whole manifest suspect.
    return ReadFiles(element, proto, table, &model->unsafePath);
  });
  if (!read) return false;
  if (Stopped(options)) return true;
  return ReadIgnore(doc.RootElement(), model);
}

bool BuildPreviousModel(const tinyxml2::XMLDocument& doc, const ManifestOptions& options,
                        PreviousManifest* model) {
  return ForEachPack(doc, options, [&](const tinyxml2::XMLElement* element,
                                       const PackInfo& pack) {
    const bool counted = pack.type == ptFull || pack.type == ptInt ||
                         (pack.type == ptAdd && options.addPackages.count(pack.file));
    if (!counted) return true;
    FileInfo proto;
    proto.pack = pack.file;
    return ReadFiles(element, proto, &model->oldFiles, &model->unsafePath);
  });
}

bool ReadLauncherInfo(const tinyxml2::XMLDocument& doc, LauncherInfo* info) {
  const tinyxml2::XMLElement* root = doc.RootElement();
  if (!root) return false;
  const char* version = root->Attribute("launcherVersion");
  unsigned int sizeValue = 0;
  if (!version || root->QueryUnsignedAttribute("launcherSize", &sizeValue) != tinyxml2::XML_SUCCESS)
    return false;
  if (!FitsInFileName(version)) return false;
  info->version = version;
  info->size = sizeValue;
  const char* crc = root->Attribute("launcherCRC");
  info->hasCrc = crc && *crc;
  info->crc = info->hasCrc ? ParseUnsigned(crc) : 0;
  const char* url = root->Attribute("launcherUrl");
  info->url = url ? url : "";
  return true;
}

std::string RootAttribute(const tinyxml2::XMLDocument& doc, const char* name) {
  const tinyxml2::XMLElement* root = doc.RootElement();
  const char* value = root ? root->Attribute(name) : nullptr;
  return value ? value : "";
}

bool ClientVersionMatches(const std::string& newVersion, const std::string& oldVersion) {
  const size_t first = newVersion.find('.');
  const size_t second = first == std::string::npos ? first : newVersion.find('.', first + 1);
  if (second == std::string::npos) return newVersion == oldVersion;
  return oldVersion.compare(0, second + 1, newVersion, 0, second + 1) == 0;
}

bool IsIgnored(const std::wstring& relativePath, const std::set<std::wstring>& ignorePaths,
               const std::set<std::wstring>& ignoreMasks) {
  if (ignorePaths.count(relativePath)) return true;
  if (relativePath.empty() || relativePath.back() == L'\\') return false;
  const size_t slash = relativePath.rfind(L'\\');
  const std::wstring name = slash == std::wstring::npos ? relativePath : relativePath.substr(slash + 1);
  if (ignoreMasks.count(name)) return true;
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return false;
  return ignoreMasks.count(L"*" + name.substr(dot)) != 0;
}

}  // namespace update
