/*
 * Parses the server's answer as XML and finds the text of its LICENSE element through
 * core::QueryPath. It turns the "<br/>" and "&nbsp;" markup left in that text into plain
 * characters, then widens the UTF-8 to UTF-16.
 */
#include "skin/richtext/licence_text.h"

#include <tinyxml2.h>

#include "core/config/config_query.h"
#include "core/text.h"

namespace skin {
namespace {

const char kLicenceElement[] = "LICENSE";
const char kLicenceTextPath[] = "LICENSE/text()";
const char kTextPath[] = "text()";

void ReplaceAll(std::string* text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is never searched again;
  // "<br/><br/>" becomes two line feeds.
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

// The LICENSE text, null when there is none or it is empty.
const char* LicenceText(const tinyxml2::XMLDocument& document) {
  const tinyxml2::XMLElement* root = document.RootElement();
  if (!root) return nullptr;
  const bool rootIsLicence = std::string_view(root->Name()) == kLicenceElement;
  // A LICENSE root is asked for its own text; any other root is asked for the text of its LICENSE
  // child.
  const core::QueryResult found = core::QueryPath(root, rootIsLicence ? kTextPath : kLicenceTextPath);
  if (!found.complete || found.kind != core::QueryKind::kText || !found.value || !*found.value)
    return nullptr;
  return found.value;
}

}  // namespace

bool PrepareLicenceText(std::string_view answer, core::CLogImplW* log, std::wstring* licence) {
  if (log) log->WriteLine(L"License received");
  tinyxml2::XMLDocument document;
  if (document.Parse(answer.data(), answer.size()) != tinyxml2::XML_SUCCESS) return false;
  const char* found = LicenceText(document);
  if (!found) return false;
  std::string text = found;
  ReplaceAll(&text, "<br/>", "\n");
  ReplaceAll(&text, "&nbsp;", " ");
  *licence = core::Utf8ToWide(text);
  if (log) log->WriteLine(L"License Ready");
  return true;
}

}  // namespace skin
