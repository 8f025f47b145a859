// The theme's own fonts: unpacked from the embedded archive into a fresh
// folder in the temporary folder and added for this process only, so the
// theme can name them like installed fonts.
#pragma once

#include <string>
#include <vector>

#include "core/archive/archive_helper_rar.h"
#include "core/log/launcher_log.h"

namespace skin {

class CPrivateFonts {
 public:
  CPrivateFonts() = default;
  // A launcher that ends without its shutdown (a failed start) still
  // removes its fonts and their folder.
  ~CPrivateFonts();
  CPrivateFonts(const CPrivateFonts&) = delete;
  CPrivateFonts& operator=(const CPrivateFonts&) = delete;

  // Writes every archive file under archivePrefix + "fonts\" into a new
  // folder named after a fresh "FNT" temporary file name; the folder is
  // made only when there is a font. A file that cannot be written stays in
  // the list. True when the theme has fonts.
  bool UnpackFonts(const core::CArchiveHelperRar& archive, const std::string& archivePrefix,
                   core::CLogImplW* log);
  // Adds the unpacked fonts as private fonts of the process.
  void InitFonts(core::CLogImplW* log);
  // Removes them again (at shutdown, before DeleteFontFolder).
  void UninitFonts(core::CLogImplW* log);
  // Logs "Delete fonts from temp" and deletes the font folder with the
  // files in it, when its path is longer than 3 characters. True when the
  // folder is gone.
  bool DeleteFontFolder(core::CLogImplW* log);

  // The font folder with its trailing backslash; empty before UnpackFonts.
  const std::wstring& Folder() const { return folder_; }
  const std::vector<std::wstring>& Fonts() const { return fonts_; }

 private:
  void ForEachFont(bool add, core::CLogImplW* log);

  std::wstring folder_;
  std::vector<std::wstring> fonts_;
  bool added_ = false;
};

}  // namespace skin
