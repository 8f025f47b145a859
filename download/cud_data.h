// The client update data (CUD) as its three documents carry it: the
// configuration's "ClientUpdateData" element, the saved "CUD.dat" and the
// CUD a data update server sends. Reading, the URL replacements, merging and
// the written form of "CUD.dat". All texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml2.h>

namespace download {

using UrlList = std::vector<std::string>;

// The CUD proper: one face with its two URL lists.
struct CudData {
  std::string face;  // the brand face's id
  bool askLoginUrl = false;
  UrlList loginUrls;
  UrlList dataUpdateUrls;
};

// A URL renamed (to not empty) or removed (to empty).
struct ReplaceUrl {
  std::string from, to;
};
using ReplaceList = std::vector<ReplaceUrl>;

// What the game client and the launcher keep beside the CUD in "CUD.dat".
struct CudRuntimeData {
  std::string selectedUrl;
  std::string lastKnownGoodUrl;
  std::string country = "N/A";
  std::string city = "N/A";
};

// The client's location, for choosing among the login lists of incoming CUD.
struct CudLocation {
  std::string country, city;
};

// From the first "URL" child of list on, every element whose first child is
// a non-empty text; an absent list gives an empty one.
UrlList ReadUrlList(const tinyxml2::XMLElement* list);

// The "Replace" children of element's "ReplaceURLs": pairs with a non-empty
// from that differs from its to.
ReplaceList ReadReplaceList(const tinyxml2::XMLElement* clientUpdateData);

// The configuration's first "Face" child of root; false without an id.
bool ReadPredefinedFace(const tinyxml2::XMLElement* root, CudData& cud);

// The first element from the first "Face" child of root on whose id equals
// cud.face; an element without id on the way ends the search. With a
// location, the login list is the first candidate that admits it (incoming
// CUD), else the first "LoginURLs" child.
bool ReadMatchingFace(const tinyxml2::XMLElement* root, CudData& cud,
                      const CudLocation* location);

// Whether a "LoginURLs" element's country and city lists admit location
// (both already upper case).
bool LocationAdmits(const tinyxml2::XMLElement* loginUrls, const CudLocation& location);

// Applies the pairs in order to both lists; returns the number of changes.
int ApplyReplacements(const ReplaceList& pairs, CudData& cud);

// Merges other into cud when the faces are equal: askLoginURL only turns on,
// a list is taken when other's is not empty and differs. True when a list
// was taken.
bool MergeCud(CudData& cud, const CudData& other);

// The written form of "CUD.dat"; false when the face is empty.
bool WriteCudDocument(const CudData& cud, const CudRuntimeData& runtime, std::string& text);

// ASCII upper case (location names and codes).
std::string UpperAscii(std::string text);

}  // namespace download
