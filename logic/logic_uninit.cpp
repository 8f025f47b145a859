// CLogic::uninit: the end of the launcher's work.
#include "logic/logic.h"

namespace logic {

// Shutdown order: client update data is stored, the client is told in download mode, worker
// threads stop, then replacement, network, fonts, languages and the temporary uninstaller copy.
void CLogic::uninit() {
  context_.LogBlank();
  context_.Log(L"--- Start Uninit ---");
  context_.LogBlank();

  network_.StoreClientUpdateData();

  if (context_.Mode() == core::rmDownload) client_.TellClientFinished();

  // A guest uninstaller stops only its uninstaller thread; every other run stops the checker and
  // unpacker threads.
  if (context_.runMode.guest && context_.Mode() == core::rmUninstaller) {
    context_.Log(L"Stop uninstaller thread");
    uninstall_.StopUninstallerThread();
  } else {
    context_.Log(L"Stop checker & unpaker threads");
    update_.StopThreads();
  }
  update_.FinishReplacement();
  network_.Stop();

  context_.LogBlank();
  fonts_.UninitFonts(context_.log);
  context_.LogBlank();
  fonts_.DeleteFontFolder(context_.log);
  context_.LogBlank();
  context_.Log(L"--- Uninit finished ---");
  context_.LogBlank();
  languages_.Release();
  uninstall_.RemoveTemporaryUninstallerCopy();
}

}  // namespace logic
