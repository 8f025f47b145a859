// Seeded damage of update manifests, new and previous: truncated and
// byte-flipped copies of manifests of every pack type, and random bytes.
// Nothing may crash; a manifest that is taken never names a file or an
// application outside the installation folder, and its keys are the
// lower-cased paths the checker compares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive/entry_name.h"
#include "core/text.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "update/manifest/manifest_model.h"
#include "update/manifest/manifest_parse.h"

namespace {

using update::FileTable;

const uint64_t kSeed = 0x3A41F357;

const std::vector<std::string>& Samples() {
  static const std::vector<std::string> samples = {
      "<UPDATE modification=\"r42\" clientVersion=\"1.2.3\" launcherVersion=\"2.0.1.7\" "
      "launcherSize=\"123456\" launcherCRC=\"3735928559\" launcherUrl=\"launcher/Launcher.exe\">"
      "<PACK type=\"full\" file=\"client.pkg\" crc=\"12345\" size=\"999\">"
      "<FILE file=\"bin\\game.exe\" crc=\"1\" size=\"10\"/><FILE file=\"Data\\A.pak\" crc=\"2\" size=\"20\"/>"
      "</PACK>"
      "<PACK type=\"ext\" file=\"editor.pkg\"><INFO lang=\"en\" sel=\"false\"><NAME>Editor</NAME>"
      "<EXEC>editor\\edit.exe</EXEC><CMDL>-x</CMDL><HELP>one\\ntwo</HELP></INFO>"
      "<FILE file=\"editor\\edit.exe\" crc=\"3\" size=\"30\"/></PACK>"
      "<PACK type=\"int\" file=\"tool.pkg\" platform=\"64\"><INFO lang=\"en\"><NAME>Tool</NAME>"
      "<EXEC>tool\\tool.exe</EXEC></INFO><FILE file=\"tool\\tool.exe\"/></PACK>"
      "<PACK type=\"add\" file=\"voices.pkg\" platform=\"32\"><FILE file=\"voices\\v.pak\"/></PACK>"
      "<PACK type=\"increment\" file=\"patch.pkg\" size=\"77\"><FILE file=\"bin\\game.exe\" crc=\"9\"/></PACK>"
      "<IGNORE><FILE file=\"logs\\\"/><FILE file=\"*\\*.log\"/><FILE file=\"*\\user.cfg\"/></IGNORE>"
      "</UPDATE>",
      "<UPDATE modification=\"r41\" clientVersion=\"1.2.2\">"
      "<PACK type=\"full\" file=\"client.pkg\"><FILE file=\"bin\\game.exe\" crc=\"4\" size=\"10\"/>"
      "<FILE file=\"bin\\old.dll\" crc=\"5\" size=\"11\"/></PACK>"
      "<PACK type=\"add\" file=\"voices.pkg\"><FILE file=\"voices\\v.pak\" crc=\"6\"/></PACK>"
      "</UPDATE>",
  };
  return samples;
}

// A path the checker may join to the installation folder, keyed as it
// compares them.
void ExpectKeptInside(const std::wstring& path, const char* what) {
  EXPECT_FALSE(!path.empty() && core::IsUnsafeEntryName(core::WideToUtf8(path)))
      << what << ": " << core::WideToUtf8(path);
}

void ExpectTableInside(const FileTable& table, const char* what) {
  for (const auto& entry : table) {
    ExpectKeptInside(entry.first, what);
    EXPECT_EQ(update::LowerPath(entry.first), entry.first) << what;
  }
}

// Builds every model of text as a checker does; true when the new model
// was taken.
bool BuildModels(const std::string& text, int32_t platform) {
  tinyxml2::XMLDocument doc;
  if (!update::ParseManifestText(text, &doc)) return false;
  update::ManifestOptions options;
  options.platform = platform;
  options.language = "en";
  options.addPackages = {L"voices.pkg"};

  update::PreviousManifest previous;
  if (update::BuildPreviousModel(doc, options, &previous)) {
    ExpectTableInside(previous.oldFiles, "previous file");
  } else {
    EXPECT_FALSE(previous.unsafePath.empty()) << "a previous manifest refused without a reason";
  }
  update::LauncherInfo launcher;
  if (update::ReadLauncherInfo(doc, &launcher)) {
    // The version becomes part of the launcher's part file name.
    EXPECT_EQ(std::string::npos, launcher.version.find_first_of("\\/:*?\"<>|")) << launcher.version;
  }

  update::NewManifest model;
  if (!update::BuildNewModel(doc, options, &model)) return false;
  EXPECT_TRUE(model.unsafePath.empty());
  ExpectTableInside(model.newFiles, "new file");
  for (const update::IncrementInfo& increment : model.increments)
    ExpectTableInside(increment.files, "increment file");
  for (const std::wstring& path : model.ignorePaths) ExpectKeptInside(path, "ignored path");
  for (const update::ExtAppInfo& app : model.extApps) ExpectKeptInside(app.exec, "ext exec");
  for (const update::IntAppInfo& app : model.intApps) ExpectKeptInside(app.exec, "int exec");
  return true;
}

TEST(ManifestDamage, DamagedManifestsAreTakenOnlyWithPathsInsideTheInstallation) {
  for (const std::string& sample : Samples()) ASSERT_TRUE(BuildModels(sample, update::pp32));
  for (const int32_t platform : {update::pp32, update::pp64}) {
    const test::DamageTally tally = test::RunDamageCampaign(
        platform == update::pp32 ? "manifest32" : "manifest64", Samples(),
        test::CampaignCount(300, 10000), kSeed + platform,
        [platform](const std::string& text) { return BuildModels(text, platform); });
    EXPECT_TRUE(tally.BothOutcomes());
  }
}

}  // namespace
