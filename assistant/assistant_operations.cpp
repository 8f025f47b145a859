// The commands the assistant runs for the launcher. The privileged
// operations themselves are not built yet: each writes one line and leaves
// no error, so the launcher's flow goes on; the progress reports are the
// ones the real operations make.
#include "assistant/assistant.h"

namespace assistant {

bool CAssistant::RunCommand() {
  switch (request_.command) {
    case core::eLauncherCmd_Install:
      ReportProgress(0);
      TidySlots();
      ReportProgress(5);
      InstallClient();
      ReportProgress(100);
      return true;
    case core::eLauncherCmd_InstallKB:
      ReportProgress(0);
      InstallKB();
      ReportProgress(100);
      return true;
    case core::eLauncherCmd_Uninstall:
      UninstallClient();
      return true;
    case core::eLauncherCmd_GetRights:
      GetRights();
      return true;
    case core::eLauncherCmd_IconUpdate:
      ReportProgress(50);
      UpdateIcons();
      ReportProgress(100);
      return true;
    case core::eLauncherCmd_KillProcess:
      KillClient();
      return true;
    case core::eLauncherCmd_SetLongName:
      SetLongName();
      return true;
    default:
      // The progress and cancel words are never commands.
      return false;
  }
}

void CAssistant::Placeholder(const std::wstring& operation) {
  Log(operation + L": not available in this build, nothing done");
}

void CAssistant::TidySlots() {
  Placeholder(L"Installation slots of HKEY_LOCAL_MACHINE\\" +
              core::FieldText(request_.record.chRegPath));
}

void CAssistant::InstallClient() {
  Log(L"InstallClient: index = -1");
  Placeholder(L"InstallClient " + core::FieldText(request_.record.chInstallFolder));
  for (int percent : {10, 15, 70, 80, 95}) ReportProgress(percent);
}

void CAssistant::InstallKB() { Placeholder(L"InstallKB"); }

void CAssistant::UninstallClient() {
  Placeholder(L"UninstallClient " + core::FieldText(request_.record.chInstallFolder));
}

void CAssistant::GetRights() {
  Placeholder(L"GetRights " + core::FieldText(request_.record.chInstallFolder));
}

void CAssistant::UpdateIcons() {
  Placeholder(L"UpdateIcons, " + std::to_wstring(request_.icons.size()) + L" icons");
}

void CAssistant::KillClient() { Placeholder(L"KillClient " + core::FieldText(request_.record.chTemp)); }

void CAssistant::SetLongName() { Placeholder(L"SetLongName " + core::FieldText(request_.record.chTemp)); }

}  // namespace assistant
