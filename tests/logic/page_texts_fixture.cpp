/*
 * Builds the hidden dialog the page-text tests read: loads a shipped theme, copies its tree and
 * optionally prunes controls by their func attribute, sets the single-page flag, run mode and
 * install folder, reads the shipped languages with English chosen, and then creates the dialog.
 * ready_ turns true only when every step got through, so a failed load or language read leaves the
 * page not ready.
 */
#include "logic/page_texts_fixture.h"

#include <cstring>

#include "core/config/config_query.h"

namespace test {
namespace {

const int kEnglish = 0;

// Removes every element below parent whose "func" is func.
void DropControl(tinyxml2::XMLElement* parent, const char* func) {
  tinyxml2::XMLElement* child = parent->FirstChildElement();
  while (child) {
    // next is taken before any deletion, since DeleteChild frees child and its subtree; an element
    // that does not match is searched recursively instead.
    tinyxml2::XMLElement* next = child->NextSiblingElement();
    const char* name = child->Attribute("func");
    if (name && std::strcmp(name, func) == 0) parent->DeleteChild(child);
    else DropControl(child, func);
    child = next;
  }
}

}  // namespace

TextsPage::TextsPage(const char* themeName, bool singlePage, int mode, const char* dropped) {
  if (!shipped.Load(themeName)) return;
  // The clone belongs to theme, so the pruning below leaves the shipped tree as it was loaded.
  theme.InsertEndChild(shipped.Root()->DeepClone(&theme));
  if (dropped) DropControl(theme.RootElement(), dropped);
  context.config.theme.singlePageMode = singlePage;
  context.runMode.mode = mode;
  context.installFolder = L"C:\\Games\\Talvex";
  texts.SetNeighbours(&pages, &languageSwitch);
  if (!languages.ReadLanguages(core::QueryElement(shipped.Config().Root(), "common/languages"),
                               shipped.Config().Archive()))
    return;
  languages.SetLanguage(kEnglish, true, nullptr);
  ready_ = dialog.CreateEmpty(::GetModuleHandleW(nullptr), theme.RootElement());
}

bool TextsPage::UseLanguages(const char* list, const core::CArchiveHelperRar& archive) {
  if (languageList.Parse(list) != tinyxml2::XML_SUCCESS) return false;
  if (!languages.ReadLanguages(languageList.RootElement(), archive)) return false;
  languages.SetLanguage(kEnglish, true, nullptr);
  return true;
}

std::wstring TextsPage::Text(int id) const {
  HWND control = Control(id);
  if (!control) return std::wstring();
  wchar_t text[512] = {};
  ::GetWindowTextW(control, text, static_cast<int>(sizeof(text) / sizeof(text[0])));
  return text;
}

}  // namespace test
