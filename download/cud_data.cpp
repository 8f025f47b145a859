/*
 * Translates between tinyxml2 trees and CudData. The two Read…Face functions fill a CudData from a
 * "Face" element, choosing the login list by location when one is given. ReadReplaceList and
 * ApplyReplacements rename or drop URLs in both lists. MergeCud folds one CudData into another,
 * and WriteCudDocument prints the result together with CudRuntimeData. Location attributes are
 * parsed into upper-case names without repeats, and an absent or empty list admits every location.
 */
#include "download/cud_data.h"

#include <algorithm>
#include <cstring>

#include "core/config/config_query.h"

namespace download {
namespace {

// Location lists longer than this are cut to it.
const size_t kMaxLocationText = 255;

// Returns null when the element has no child, when its first child is not text, or when that text
// is empty; "<URL/>" and "<URL><b/></URL>" both yield nothing.
const char* TextOf(const tinyxml2::XMLElement* element) {
  const tinyxml2::XMLNode* first = element->FirstChild();
  const tinyxml2::XMLText* text = first ? first->ToText() : nullptr;
  return text && text->Value() && *text->Value() ? text->Value() : nullptr;
}

// Only spaces are stripped, not tabs. For "  DE " first is 2 and last is 3, which gives "DE"; a
// string of only spaces gives an empty one.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The comma-separated names of an attribute, upper case, without repeats.
std::vector<std::string> NameList(const tinyxml2::XMLElement* element, const char* attribute) {
  std::vector<std::string> names;
  const char* value = element->Attribute(attribute);
  if (!value) return names;
  // The value is cut to kMaxLocationText bytes before splitting, so a name that straddles the cut
  // comes out shortened.
  std::string text(value, std::min(std::strlen(value), kMaxLocationText));
  text = UpperAscii(text);
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // For the last piece comma is npos, and npos - start as a length takes the rest of the text.
    // Example: "de, at,de" gives DE and AT.
    const std::string name = Trim(text.substr(start, comma - start));
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

// With an empty list, a LoginURLs element that lacks the attribute matches any name.
bool ListAdmits(const std::vector<std::string>& names, const std::string& name) {
  return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

void ReadFaceLists(const tinyxml2::XMLElement* face, CudData& cud, const CudLocation* location) {
  const tinyxml2::XMLElement* login = face->FirstChildElement("LoginURLs");
  if (location) {
    while (login && !LocationAdmits(login, *location)) login = login->NextSiblingElement();
  }
  cud.loginUrls = ReadUrlList(login);
  cud.dataUpdateUrls = ReadUrlList(face->FirstChildElement("DataUpdateURLs"));
}

void ReadAskLoginUrl(const tinyxml2::XMLElement* face, CudData& cud) {
  // The flag is reset first, so an absent attribute yields false rather than the result of an
  // earlier read.
  cud.askLoginUrl = false;
  if (const char* ask = face->Attribute("askLoginURL")) core::ParseBool(ask, &cud.askLoginUrl);
}

void WriteList(tinyxml2::XMLElement* face, const char* name, const UrlList& urls) {
  if (urls.empty()) return;
  tinyxml2::XMLElement* list = face->InsertNewChildElement(name);
  for (const std::string& url : urls) list->InsertNewChildElement("URL")->SetText(url.c_str());
}

}  // namespace

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

UrlList ReadUrlList(const tinyxml2::XMLElement* list) {
  UrlList urls;
  if (!list) return urls;
  for (const tinyxml2::XMLElement* e = list->FirstChildElement("URL"); e;
       e = e->NextSiblingElement()) {
    if (const char* text = TextOf(e)) urls.push_back(text);
  }
  return urls;
}

ReplaceList ReadReplaceList(const tinyxml2::XMLElement* clientUpdateData) {
  ReplaceList pairs;
  const tinyxml2::XMLElement* list =
      clientUpdateData ? clientUpdateData->FirstChildElement("ReplaceURLs") : nullptr;
  if (!list) return pairs;
  for (const tinyxml2::XMLElement* e = list->FirstChildElement("Replace"); e;
       e = e->NextSiblingElement()) {
    const char* from = e->Attribute("from");
    const char* to = e->Attribute("to");
    if (!from || !*from) continue;
    ReplaceUrl pair{from, to ? to : ""};
    // A missing to becomes empty, which means removal; a pair whose to equals its from would
    // change nothing and is dropped.
    if (pair.from != pair.to) pairs.push_back(pair);
  }
  return pairs;
}

bool ReadPredefinedFace(const tinyxml2::XMLElement* root, CudData& cud) {
  const tinyxml2::XMLElement* face = root ? root->FirstChildElement("Face") : nullptr;
  const char* id = face ? face->Attribute("id") : nullptr;
  if (!id) return false;
  cud.face = id;
  ReadAskLoginUrl(face, cud);
  ReadFaceLists(face, cud, nullptr);
  return true;
}

bool ReadMatchingFace(const tinyxml2::XMLElement* root, CudData& cud,
                      const CudLocation* location) {
  if (!root) return false;
  for (const tinyxml2::XMLElement* e = root->FirstChildElement("Face"); e;
       e = e->NextSiblingElement()) {
    const char* id = e->Attribute("id");
    // A Face without an id ends the whole search with false, even when a later Face would match.
    if (!id) return false;
    if (cud.face != id) continue;
    ReadAskLoginUrl(e, cud);
    ReadFaceLists(e, cud, location);
    return true;
  }
  return false;
}

bool LocationAdmits(const tinyxml2::XMLElement* loginUrls, const CudLocation& location) {
  return ListAdmits(NameList(loginUrls, "country"), location.country) &&
         ListAdmits(NameList(loginUrls, "city"), location.city);
}

int ApplyReplacements(const ReplaceList& pairs, CudData& cud) {
  int changes = 0;
  for (UrlList* list : {&cud.loginUrls, &cud.dataUpdateUrls}) {
    for (const ReplaceUrl& pair : pairs) {
      auto found = std::find(list->begin(), list->end(), pair.from);
      if (found == list->end()) continue;
      // When the new name is empty or already present, the old entry is erased instead of renamed,
      // which avoids a duplicate. Only the first match is touched, and either way counts one
      // change: {a,b} with a→b gives {b} and a count of 1.
      if (pair.to.empty() || std::find(list->begin(), list->end(), pair.to) != list->end())
        list->erase(found);
      else
        *found = pair.to;
      ++changes;
    }
  }
  return changes;
}

bool MergeCud(CudData& cud, const CudData& other) {
  if (cud.face != other.face) return false;
  // A merge only ever turns askLoginUrl on; a false in other never clears it.
  if (other.askLoginUrl) cud.askLoginUrl = true;
  bool changed = false;
  if (!other.loginUrls.empty() && other.loginUrls != cud.loginUrls) {
    cud.loginUrls = other.loginUrls;
    changed = true;
  }
  if (!other.dataUpdateUrls.empty() && other.dataUpdateUrls != cud.dataUpdateUrls) {
    cud.dataUpdateUrls = other.dataUpdateUrls;
    changed = true;
  }
  return changed;
}

bool WriteCudDocument(const CudData& cud, const CudRuntimeData& runtime, std::string& text) {
  // With an empty face, nothing is built and text is left as it was.
  if (cud.face.empty()) return false;
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* root = document.NewElement("ClientUpdateData");
  document.InsertEndChild(root);
  tinyxml2::XMLElement* face = root->InsertNewChildElement("Face");
  face->SetAttribute("id", cud.face.c_str());
  if (cud.askLoginUrl) face->SetAttribute("askLoginURL", "true");
  WriteList(face, "LoginURLs", cud.loginUrls);
  WriteList(face, "DataUpdateURLs", cud.dataUpdateUrls);
  tinyxml2::XMLElement* location = root->InsertNewChildElement("Location");
  location->SetAttribute("country", runtime.country.c_str());
  location->SetAttribute("city", runtime.city.c_str());
  // Empty runtime URLs are left out, while Location is always written, with "N/A" when unset.
  if (!runtime.selectedUrl.empty())
    root->InsertNewChildElement("SelectedURL")->SetText(runtime.selectedUrl.c_str());
  if (!runtime.lastKnownGoodUrl.empty())
    root->InsertNewChildElement("LastKnownGoodURL")->SetText(runtime.lastKnownGoodUrl.c_str());
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  text = printer.CStr();
  return true;
}

}  // namespace download
