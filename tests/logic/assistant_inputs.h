// The launcher's state that the assistant tests fill the record from.
#pragma once

#include <string>

#include "logic/assistant_data.h"

namespace test {

// An installation "Game Ä" in folder with two application changes: one
// added, one removed.
inline logic::AssistantInputs SampleAssistantInputs(const std::wstring& folder) {
  logic::AssistantInputs in;
  in.installFolder = folder + L"\\Game Ä";
  in.serverUrl = L"https://a.example/";
  in.shortName = L"talvex";
  in.fullName = L"Talvex Online";
  in.regPath = L"SOFTWARE\\Talvex\\Game";
  in.clientProcess = L"bin\\client.exe";
  in.iconCreatePrograms = true;
  in.intAppChanges = {{L"Editor", L"editor\\edit.exe", true}, {L"Old tool", L"old.exe", false}};
  return in;
}

}  // namespace test
