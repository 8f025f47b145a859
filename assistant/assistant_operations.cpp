// The commands the assistant runs for the launcher, its progress counting,
// and the two small operations: rights for all users on the installation,
// and the end of the running game client.
#include "assistant/assistant.h"

#include <algorithm>

#include "shell/install_guard.h"
#include "assistant/install_rights.h"
#include "assistant/kill_client.h"
#include "core/file.h"

namespace assistant {

namespace {

const wchar_t kInstallSubkey[] = L"\\Install";
const int kFirstStepPercent = 1;
const int kLastStepPercent = 99;
const int kStepSpan = 98;

}  // namespace

bool CAssistant::RunCommand() {
  switch (request_.command) {
    case core::eLauncherCmd_Install:
      ReportProgress(0);
      TidySlots();
      ReportProgress(5);
      InstallClient(-1);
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
      GetRights(false);
      return true;
    case core::eLauncherCmd_IconUpdate:
      ReportProgress(50);
      UpdateIcons();
      ReportProgress(100);
      return true;
    case core::eLauncherCmd_KillProcess:
      if (!KillClient()) Fail(core::CntKillProcess);
      return true;
    case core::eLauncherCmd_SetLongName:
      SetLongName();
      return true;
    default:
      // The progress and cancel words are never commands.
      return false;
  }
}

bool CAssistant::Fail(uint32_t error) {
  SetLastAssistantError(error);
  return false;
}

void CAssistant::SetProgressTotal(int total) {
  progressTotal_ = total;
  progressDone_ = 0;
  lastStepPercent_ = -1;
}

void CAssistant::StepProgress() {
  ++progressDone_;
  if (progressTotal_ <= 0) return;
  const long long done = progressDone_;
  const int percent = static_cast<int>(
      std::min<long long>(done * 100 / progressTotal_ * kStepSpan / 100 + kFirstStepPercent,
                          kLastStepPercent));
  if (percent == lastStepPercent_) return;
  lastStepPercent_ = percent;
  ReportProgress(percent);
}

bool CAssistant::GetRights(bool withProgress) {
  const std::wstring folder = core::FieldText(request_.record.chInstallFolder);
  if (!core::FolderExists(folder)) return Fail(core::CntFoundDir);
  // Opening a system or user folder to every user would hand them the
  // machine or another user's files.
  const shell::FolderVerdict verdict = shell::CheckRightsFolder(folder);
  if (verdict != shell::FolderVerdict::Accepted) {
    Log(L"GetRights: refused '" + folder + L"': " + shell::FolderVerdictName(verdict));
    return Fail(core::CntSetRights);
  }
  CInstallSecurity security;
  if (!security.Build()) return Fail(core::CntMakeSD);
  if (!SetFolderRights(folder, security)) return Fail(core::CntSetRights);
  SetTreeRights(folder, security, withProgress, *this);
  const std::wstring regPath = core::FieldText(request_.record.chRegPath);
  // An empty path would name HKEY_LOCAL_MACHINE itself.
  if (regPath.empty()) return true;
  SetKeyRights(regPath, security);
  SetKeyRights(regPath + kInstallSubkey, security);
  return true;
}

bool CAssistant::KillClient() {
  return assistant::KillClient(core::FieldText(request_.record.chTemp));
}

}  // namespace assistant
