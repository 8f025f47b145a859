// Launcher.exe: the GUI entry point.
#include <windows.h>

#include <memory>

#include "app/entry.h"
#include "core/startup_times.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  core::MarkStartupStage(L"process loaded");
  // A null command line becomes empty text, and the factory builds one fresh CLogic for RunEntry.
  return app::RunEntry(commandLine ? commandLine : L"",
                       [] { return std::unique_ptr<logic::CLogic>(new logic::CLogic()); });
}
