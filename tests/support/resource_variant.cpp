/*
 * Makes variants of a built executable by editing its resources. EditEmbeddedConfig takes the
 * archive resource and opens it with the RAR reader. It lets the caller edit config.xml, writes
 * every file to a work tree, repacks the tree with a native script, and hands the new archive to
 * ReplaceArchive. StampFileVersion copies another file's version resource into exe with new file
 * version numbers. ReplaceResource is the write step, between BeginUpdateResourceW and
 * EndUpdateResourceW.
 */
#include "support/resource_variant.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "core/archive/archive_helper_rar.h"
#include "core/handle.h"
#include "core/text.h"
#include "resources/resource_ids.h"
#include "support/launcher_run.h"
#include "support/native_process.h"
#include "support/release_builder.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace test {
namespace {

const wchar_t kArchiveType[] = L"ZIP";
const char kConfigName[] = "config.xml";
const char kCommonEnd[] = "</common>";
const DWORD kPackMs = 60000;  // only guards against a hang
const DWORD kFixedInfoSignature = 0xFEEF04BD;
const WORD kVersionId = 1;

// The bytes of the resource of type and id in file; empty when it has none.
std::string ResourceOf(const std::wstring& file, const wchar_t* type, const wchar_t* id) {
  // Loaded only as data and image resources, so none of the file's code runs.
  core::CScopedModule module(::LoadLibraryExW(
      file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!module.IsValid()) return {};
  HRSRC info = ::FindResourceW(module.Get(), id, type);
  HGLOBAL loaded = info ? ::LoadResource(module.Get(), info) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  // SizeofResource gives the resource's length in bytes.
  return bytes ? std::string(bytes, ::SizeofResource(module.Get(), info)) : std::string();
}

// Packs every file below tree into the RAR archive out with the build's
// archive writer.
bool PackTree(const std::wstring& tree, const std::wstring& out, const std::wstring& output) {
  // Both paths must have a Unix form for the native script; otherwise it is not run.
  const std::string unixTree = UnixPath(tree), unixOut = UnixPath(out);
  if (unixTree.empty() || unixOut.empty()) return false;
  int code = -1;
  return RunNativeProgram(NATIVE_PYTHON_PATH,
                          {"-B", MAKE_RAR_SCRIPT, unixOut, "--tree", ".", unixTree}, output,
                          kPackMs, &code) &&
         code == 0;
}

}  // namespace

bool ReplaceResource(const std::wstring& file, const wchar_t* type, const wchar_t* id,
                     const std::string& bytes) {
  // FALSE keeps the file's other resources; only the one named is replaced.
  HANDLE update = ::BeginUpdateResourceW(file.c_str(), FALSE);
  if (!update) return false;
  const BOOL ok = ::UpdateResourceW(update, type, id, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                    const_cast<char*>(bytes.data()),
                                    static_cast<DWORD>(bytes.size()));
  // If UpdateResourceW failed, EndUpdateResourceW discards the change. True only when both calls
  // succeed.
  return ::EndUpdateResourceW(update, !ok) && ok;
}

bool EditEmbeddedConfig(const std::wstring& exe, const std::wstring& work,
                        const std::function<bool(std::string*)>& edit, std::string* log) {
  const std::string bytes = ResourceOf(exe, kArchiveType, MAKEINTRESOURCEW(IDR_ARCHIVE));
  core::CArchiveHelperRar archive;
  // A missing resource or an archive the reader rejects gives false before anything is written.
  if (bytes.empty() || !archive.Load(bytes.data(), bytes.size())) return false;
  std::vector<TreeFile> files;
  for (const auto& entry : archive.files()) {
    TreeFile file = {core::Utf8ToWide(entry.first),
                     std::string(entry.second.begin(), entry.second.end())};
    // Only an entry named exactly config.xml is edited. If edit returns false, nothing is written;
    // an archive without that entry is repacked unchanged.
    if (entry.first == kConfigName && !edit(&file.bytes)) return false;
    files.push_back(std::move(file));
  }
  const std::wstring tree = work + L"\\archive", out = work + L"\\archive.rar";
  const std::wstring output = work + L"\\archive.log";
  // Removes the tree left by an earlier run so that stale files are not packed.
  RemoveTree(tree);
  const bool packed = MakeFolder(work) && MakeFolder(tree) && WriteTree(tree, files) &&
                      PackTree(tree, out, output);
  // The packer's log is read even when packing failed.
  if (log) *log = ReadFileBytes(output);
  return packed && ReplaceArchive(exe, ReadFileBytes(out));
}

bool AddToCommon(std::string* config, const std::string& more) {
  // Inserts more just before the first "</common>": "<a/></common>" with "<b/>" becomes
  // "<a/><b/></common>". Without that tag, the config is left unchanged and false is returned.
  const size_t end = config->find(kCommonEnd);
  if (end == std::string::npos) return false;
  config->insert(end, more);
  return true;
}

bool StampFileVersion(const std::wstring& exe, const std::wstring& from,
                      const core::FileVersionParts& version) {
  // The version resource is taken from from and not from exe, so exe receives from's resource with
  // only the numbers below changed.
  std::string bytes = ResourceOf(from, RT_VERSION, MAKEINTRESOURCEW(kVersionId));
  // VS_FIXEDFILEINFO begins with its signature on a 32-bit boundary.
  size_t at = 0;
  // Steps through at 4-byte boundaries while a whole VS_FIXEDFILEINFO still fits. If no signature
  // is found, at passes that limit, and the check below returns false, as it also does for an
  // empty resource.
  for (; at + sizeof(VS_FIXEDFILEINFO) <= bytes.size(); at += sizeof(DWORD)) {
    DWORD signature = 0;
    std::memcpy(&signature, bytes.data() + at, sizeof signature);
    if (signature == kFixedInfoSignature) break;
  }
  if (at + sizeof(VS_FIXEDFILEINFO) > bytes.size()) return false;
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, bytes.data() + at, sizeof info);
  info.dwFileVersionMS = static_cast<DWORD>(version[0]) << 16 | version[1];
  info.dwFileVersionLS = static_cast<DWORD>(version[2]) << 16 | version[3];
  // Written back in place, so the rest of the resource stays byte for byte as it was.
  std::memcpy(&bytes[at], &info, sizeof info);
  return ReplaceResource(exe, RT_VERSION, MAKEINTRESOURCEW(kVersionId), bytes);
}

}  // namespace test
