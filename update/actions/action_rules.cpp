/*
 * Reads the RENAME and SETLONGNAME children of the actions element into plain structs and decides,
 * from a changes record, whether an action is due: its version bounds are compared part by part
 * with the record's first four values, and an id already recorded means it has run.
 */
#include "update/actions/action_rules.h"

#include <cstdlib>

#include "core/config/config_query.h"
#include "core/text.h"

namespace update {
namespace {

// -1, 0 or 1 as the recorded version is below, at or above the bound.
int CompareWithBound(const ChangesRecord& record, const std::string& bound) {
  const std::array<int32_t, 4> parts = ParseVersionBound(bound);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (record[i] != parts[i]) return record[i] < parts[i] ? -1 : 1;
  }
  return 0;
}

bool NoVersionRecorded(const ChangesRecord& record) {
  return record[0] == 0 && record[1] == 0 && record[2] == 0;
}

ActionKey ReadKey(const tinyxml2::XMLElement* element) {
  ActionKey key;
  int id = 0;
  // A missing or non-integer id attribute leaves key.id at 0.
  if (core::QueryInt(element, "@id", &id)) key.id = id;
  core::QueryText(element, "@verStart", &key.verStart);
  core::QueryText(element, "@verEnd", &key.verEnd);
  return key;
}

std::wstring WideAttribute(const tinyxml2::XMLElement* element, const char* path) {
  return core::Utf8ToWide(core::TextOr(element, path, ""));
}

}  // namespace

std::array<int32_t, 4> ParseVersionBound(const std::string& bound) {
  std::array<int32_t, 4> parts = {0, 0, 0, 0};
  size_t start = 0;
  // Stops once start passes the end, so "1.2" fills two parts and leaves the rest 0; text that
  // strtol cannot read also gives 0.
  for (size_t i = 0; i < parts.size() && start <= bound.size(); ++i) {
    size_t dot = bound.find('.', start);
    if (dot == std::string::npos) dot = bound.size();
    parts[i] = static_cast<int32_t>(std::strtol(bound.substr(start, dot - start).c_str(), nullptr, 10));
    start = dot + 1;
  }
  return parts;
}

bool ActionApplies(const ActionKey& key, const ChangesRecord& record) {
  // Checked before CompareWithBound reads the record's values.
  if (record.size() < kRecordVersionValues) return false;
  if (!NoVersionRecorded(record)) {
    if (!key.verStart.empty() && CompareWithBound(record, key.verStart) < 0) return false;
    if (!key.verEnd.empty() && CompareWithBound(record, key.verEnd) > 0) return false;
  }
  return !HasActionId(record, key.id);
}

std::vector<RenameAction> ReadRenameActions(const tinyxml2::XMLElement* actions) {
  std::vector<RenameAction> list;
  // A null actions element gives an empty list.
  if (!actions) return list;
  for (const tinyxml2::XMLElement* each = actions->FirstChildElement("RENAME"); each;
       each = each->NextSiblingElement("RENAME")) {
    RenameAction action;
    action.key = ReadKey(each);
    action.name = WideAttribute(each, "@name");
    action.toName = WideAttribute(each, "@toname");
    list.push_back(action);
  }
  return list;
}

bool ReadSetLongNameAction(const tinyxml2::XMLElement* actions, SetLongNameAction* action) {
  const tinyxml2::XMLElement* element = actions ? actions->FirstChildElement("SETLONGNAME") : nullptr;
  if (!element) return false;
  SetLongNameAction read;
  read.key = ReadKey(element);
  read.oldLongName = WideAttribute(element, "@oldlongname");
  read.newLongName = WideAttribute(element, "@newlongname");
  read.oldShortName = WideAttribute(element, "@oldshortname");
  read.newShortName = WideAttribute(element, "@newshortname");
  read.oldIconName = WideAttribute(element, "@oldiconname");
  read.oldRegPath = WideAttribute(element, "@oldregpath");
  read.applyToPortable = core::BoolOr(element, "@apply_to_portable", true);
  // Nothing is written to *action unless all checks pass; a change of short name also needs the
  // old registry path.
  if (read.oldLongName.empty() || read.newLongName.empty() || read.oldShortName.empty() ||
      read.newShortName.empty())
    return false;
  if (read.oldRegPath.empty() && read.oldShortName != read.newShortName) return false;
  *action = read;
  return true;
}

}  // namespace update
