// SendDataToAssistant: the bytes to the assistant and the log block that
// shows a support reader what was sent.
#include "logic/assistant_data.h"

namespace logic {

namespace {

// Every line of the block goes through Line, which drops it when no log was given, so the block is
// built the same way with or without a log.
class CBlockLog {
 public:
  explicit CBlockLog(core::CLogImplW* log) : log_(log) {}
  void Line(const std::wstring& text) {
    if (log_) log_->WriteLine(text);
  }
  void Blank() { Line(L""); }
  template <size_t N>
  void Field(const wchar_t* name, const wchar_t (&field)[N]) {
    Line(std::wstring(L"  ") + name + L" = " + core::FieldText(field));
  }
  void Flag(const wchar_t* name, uint8_t value) {
    Line(std::wstring(L"  ") + name + L" = " + (value ? L"true" : L"false"));
  }

 private:
  core::CLogImplW* log_;
};

void LogRecord(CBlockLog& out, const core::AssistantRecord& r) {
  out.Field(L"chInstallFolder", r.chInstallFolder);
  out.Field(L"chUserName", r.chUserName);
  out.Field(L"chShortName", r.chShortName);
  out.Field(L"chFullName", r.chFullName);
  out.Field(L"chIconName", r.chIconName);
  out.Field(L"chRegPath", r.chRegPath);
  out.Field(L"chHelpLink", r.chHelpLink);
  out.Field(L"chUrlInfoAbout", r.chUrlInfoAbout);
  out.Field(L"chUrlUpdateInfo", r.chUrlUpdateInfo);
  out.Field(L"chLnkDesctopIcon", r.chLnkDesctopIcon);
  out.Field(L"chLauncherName", r.chLauncherName);
  out.Field(L"chTemp", r.chTemp);
  out.Flag(L"bIconPrograms", r.bIconPrograms);
  out.Flag(L"bIconProgramsFolder", r.bIconProgramsFolder);
  out.Flag(L"bIconStartMenu", r.bIconStartMenu);
}

}  // namespace

bool SendDataToAssistant(uint32_t command, AssistantData& data, core::CPipeEndpoint& pipe,
                         core::CLogImplW* log) {
  CBlockLog out(log);
  out.Blank();
  out.Line(L"--- SendDataToAssistant ---");
  out.Blank();
  LogRecord(out, data.record);
  // Both values are filled just before the record is written, so the record carries the number of
  // icon entries that follow it; the command is also written once on its own ahead of the record.
  data.record.command = command;
  data.record.iconCount = static_cast<uint32_t>(data.icons.size());
  // The && chain stops writing after the first failed write, but the log loop below still runs, so
  // the block lists every icon even when the pipe failed early.
  bool written = pipe.Write(&command, sizeof command) &&
                 pipe.Write(&data.record, sizeof data.record);
  out.Blank();
  out.Line(L"  Icons:");
  for (const core::AssistantIconEntry& icon : data.icons) {
    written = written && pipe.Write(&icon, sizeof icon);
    out.Line(L"  ------");
    out.Line(L"  Name = " + core::FieldText(icon.Name));
    out.Line(L"  Exec = " + core::FieldText(icon.Exec));
    // Any action other than kIconAdd is logged as "Del".
    out.Line(std::wstring(L"  Action = ") + (icon.Action == core::kIconAdd ? L"Add" : L"Del"));
  }
  out.Blank();
  out.Line(L"---------------------------");
  out.Blank();
  return written;
}

}  // namespace logic
