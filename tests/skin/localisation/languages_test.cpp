/*
 * Checks skin::CLanguages. It reads a <languages> list whose <enable> entries each name a string
 * table in an archive. It chooses the start language from run mode, setup preset, registry and
 * system locale. Changing language switches the global string lookup, image prefix, font index and
 * stored registry code, and drives the dialog through ILanguageView. The fixture fills an archive
 * with numbered tables. It uses a registry path of its own for each process and test and deletes
 * it before and after every test. skin::ChooseLanguageCode is tested on its own with a table of
 * candidates.
 */
#include "skin/localisation/languages.h"

#include <gtest/gtest.h>

#include <map>

#include "core/registry.h"
#include "core/text.h"
#include "skin/form/control_ids.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/localisation_fixture.h"
#include "skin/localisation/string_numbers.h"

namespace {

// English has no font attribute, Spanish font 2, German font -1 and an empty locale; the long
// names are UTF-8.
const char kLanguageList[] =
    "<languages>"
    "<enable lang=\"en\" file=\"en.lso\" long=\"English\" locale=\"en\" id=\"826\" icon=\"0\"/>"
    "<enable lang=\"es\" file=\"es.lso\" long=\"Espa\xc3\xb1ol\" locale=\"es\" id=\"724\" "
    "icon=\"1\" font=\"2\"/>"
    "<enable lang=\"de\" file=\"de.lso\" long=\"Deutsch\" locale=\"\" id=\"276\" icon=\"2\" "
    "font=\"-1\"/>"
    "</languages>";

// An archive with English, Spanish and German tables of every string, the
// language list above, and a registry key of its own.
class Languages : public ::testing::Test {
 protected:
  // Each table has kStringCount numbered texts such as "en 7"; Spanish replaces the step-number
  // text with a UTF-8 format string, and es118.lso holds one string fewer.
  void SetUp() override {
    archive.Put("en.lso", test::LsoBytes(test::NumberedTexts(skin::kStringCount, "en")));
    std::vector<std::string> spanish = test::NumberedTexts(skin::kStringCount, "es");
    spanish[skin::kStrStepNumber] = "PASO %d/%d \xc2\xa1listo!";
    archive.Put("es.lso", test::LsoBytes(spanish));
    archive.Put("de.lso", test::LsoBytes(test::NumberedTexts(skin::kStringCount, "de")));
    archive.Put("es118.lso", test::LsoBytes(test::NumberedTexts(skin::kStringCount - 1, "es")));
    // Process id and test name keep runs and tests from sharing a key; deleting the tree first
    // drops anything a crashed run left behind.
    regPath = "Software\\LauncherTests\\Languages " + std::to_string(::GetCurrentProcessId()) +
              " " + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, core::Utf8ToWide(regPath).c_str());
  }
  void TearDown() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, core::Utf8ToWide(regPath).c_str());
  }

  // The document is cleared first so an earlier parse cannot linger; XML that fails to parse
  // returns false without reaching ReadLanguages.
  bool Read(const std::string& xml) {
    document.Clear();
    if (document.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return false;
    return languages.ReadLanguages(document.RootElement(), archive);
  }
  // Opens the Language subkey; if it does not exist the returned key is not open.
  core::CRegKey LanguageKey() {
    core::CRegKey key;
    key.Open(HKEY_CURRENT_USER, core::Utf8ToWide(regPath) + L"\\Language");
    return key;
  }
  // ASSERT in a void helper returns only from the helper, not from the calling test.
  void StoreCode(const std::wstring& code) {
    core::CRegKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, core::Utf8ToWide(regPath) + L"\\Language"));
    ASSERT_TRUE(key.WriteString(L"Language", code));
  }
  // Reads at most 50 characters and yields an empty string when the value or key is missing.
  std::wstring StoredCode() {
    std::wstring code;
    LanguageKey().ReadString(L"Language", &code, 50);
    return code;
  }

  core::CArchiveHelperRar archive;
  tinyxml2::XMLDocument document;
  skin::CLanguages languages;
  std::string regPath;
};

TEST_F(Languages, ReadsTheListAndItsTables) {
  ASSERT_TRUE(Read(kLanguageList));
  const std::vector<skin::LanguageRecord>& records = languages.Records();
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ("es", records[1].code);
  EXPECT_EQ("Espa\xc3\xb1ol", records[1].longName);
  EXPECT_EQ("es.lso", records[1].file);
  EXPECT_EQ(724, records[1].id);
  EXPECT_EQ(1, records[1].icon);
  // tableIndex and the Codes map both give the entry's position in the list; DefaultCode is the
  // first entry's code.
  EXPECT_EQ(1, records[1].tableIndex);
  EXPECT_EQ(2, records[1].font);
  EXPECT_EQ(0, records[0].font);  // no "font"
  EXPECT_EQ(2, languages.Codes().at("de"));
  EXPECT_EQ("en", languages.DefaultCode());
  // The first language is current, and every part reads its texts.
  EXPECT_EQ(L"en 7", skin::GetString(7));
  // kStringCount is one past the last index, so the lookup yields an empty string.
  EXPECT_EQ(L"", skin::GetString(skin::kStringCount));

  // Release drops the tables, after which every lookup is empty.
  languages.Release();
  EXPECT_EQ(L"", skin::GetString(7));
}

TEST_F(Languages, RefusesBrokenLists) {
  const std::string entry =
      "<enable lang=\"en\" file=\"en.lso\" long=\"English\" locale=\"en\" id=\"826\" icon=\"0\"/>";
  // Each case lacks one required attribute, names a file the archive lacks, has a table shorter
  // than the first one, or has no <enable> entry at all.
  const struct {
    const char* name;
    std::string xml;
  } cases[] = {
      {"no lang", "<l><enable file=\"en.lso\" long=\"E\" locale=\"en\" id=\"1\" icon=\"0\"/></l>"},
      {"no file", "<l><enable lang=\"en\" long=\"E\" locale=\"en\" id=\"1\" icon=\"0\"/></l>"},
      {"no long", "<l><enable lang=\"en\" file=\"en.lso\" locale=\"en\" id=\"1\" icon=\"0\"/></l>"},
      {"no locale", "<l><enable lang=\"en\" file=\"en.lso\" long=\"E\" id=\"1\" icon=\"0\"/></l>"},
      {"no id", "<l><enable lang=\"en\" file=\"en.lso\" long=\"E\" locale=\"en\" icon=\"0\"/></l>"},
      {"no icon", "<l><enable lang=\"en\" file=\"en.lso\" long=\"E\" locale=\"en\" id=\"1\"/></l>"},
      {"missing file",
       "<l><enable lang=\"fr\" file=\"fr.lso\" long=\"F\" locale=\"fr\" id=\"1\" icon=\"0\"/></l>"},
      {"118 strings after 119",
       "<l>" + entry +
           "<enable lang=\"es\" file=\"es118.lso\" long=\"S\" locale=\"es\" id=\"2\" icon=\"1\"/>"
           "</l>"},
      {"no languages", "<l><other/></l>"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Read(c.xml)) << c.name;
    // A refused list leaves no table and no readable strings behind.
    EXPECT_EQ(nullptr, languages.Table()) << c.name;
    EXPECT_EQ(L"", skin::GetString(1)) << c.name;
  }
  EXPECT_FALSE(languages.ReadLanguages(nullptr, archive));
  // A font number that is no integer counts as 0.
  ASSERT_TRUE(Read("<l><enable lang=\"en\" file=\"en.lso\" long=\"E\" locale=\"\" id=\"1\" "
                   "icon=\"0\" font=\"bold\"/></l>"));
  EXPECT_EQ(0, languages.Records()[0].font);
}

TEST(LanguageChoice, PresetRegistryAndSystemLocale) {
  const skin::LanguageCodeMap codes = {{"en", 0}, {"es", 1}, {"de", 2}};
  const struct {
    int runMode;
    const char* setup;
    const char* reg;
    const char* local;
    const char* chosen;
  } cases[] = {
      {0, "de", "es", "en", "de"},  // first installation: the preset first
      {1, "de", "es", "en", "es"},  // update: the earlier choice first
      {3, "de", "", "en", "de"},
      {0, "", "es", "de", "es"},
      {1, "", "", "de", "de"},  // neither: the system's language
      {1, "", "", "ja", "en"},  // not listed: the default
      {0, "fr", "es", "de", "en"},
      {1, "", "", "", "en"},
  };
  // The first non-empty candidate in priority order decides, and an unlisted one gives the default
  // without falling through: mode 0 with setup "fr" yields "en" although the registry holds "es";
  // all candidates empty yields "en".
  for (const auto& c : cases)
    EXPECT_EQ(c.chosen, skin::ChooseLanguageCode(c.runMode, c.setup, c.reg, c.local, codes, "en"))
        << c.runMode << " " << c.setup << " " << c.reg << " " << c.local;
}

TEST_F(Languages, StartLanguageIsLoggedAndRemembered) {
  ASSERT_TRUE(Read(kLanguageList));
  // Mode 1 puts the registry first, so the stored "es" beats the "de" preset.
  StoreCode(L"es");
  test::LogCapture capture;
  ASSERT_TRUE(languages.ChooseStartLanguage(1, "de", regPath, capture.Log()));
  EXPECT_EQ("es", languages.ChosenCode());
  EXPECT_EQ(1, languages.ChosenPosition());
  EXPECT_EQ("es_", skin::ImageLanguagePrefix());
  EXPECT_EQ(L"PASO %d/%d \u00a1listo!", skin::GetString(skin::kStrStepNumber));
  char local[16] = {};
  ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, local, sizeof local);
  // The log lists every candidate as "name:value" lines ending in CR LF; local is the user's ISO
  // 639 language name.
  EXPECT_EQ(std::string("setup:de\r\nreg:es\r\nlocal:") + local + "\r\ndefault:en\r\n",
            capture.Text());
  DWORD type = 0;
  // The stored code is a REG_SZ value.
  ASSERT_EQ(ERROR_SUCCESS,
            ::RegQueryValueExW(LanguageKey().Get(), L"Language", nullptr, &type, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);

  // The first installation prefers the preset and writes it.
  ASSERT_TRUE(languages.ChooseStartLanguage(0, "de", regPath, nullptr));
  EXPECT_EQ("de", languages.ChosenCode());
  EXPECT_EQ(L"de", StoredCode());
}

// Under mode 3 neither the start choice nor a later quiet SetLanguage writes a value, though the
// key is created.
TEST_F(Languages, SilentDownloadWritesNoRegistryValue) {
  ASSERT_TRUE(Read(kLanguageList));
  ASSERT_TRUE(languages.ChooseStartLanguage(3, "de", regPath, nullptr));
  EXPECT_EQ("de", languages.ChosenCode());
  EXPECT_TRUE(LanguageKey().IsOpen());  // made for reading
  EXPECT_EQ(L"", StoredCode());
  languages.SetLanguage(1, true, nullptr);
  EXPECT_EQ(L"", StoredCode());
  // A stored code longer than 50 characters counts as none.
  StoreCode(std::wstring(51, L'x'));
  test::LogCapture capture;
  ASSERT_TRUE(languages.ChooseStartLanguage(3, "", regPath, capture.Log()));
  EXPECT_NE(std::string::npos, capture.Text().find("\r\nreg:\r\n"));
}

// Records what a language change does to the dialog.
class RecordingView : public skin::ILanguageView {
 public:
  void SelectComboItem(int controlId, int item) override { combo[controlId] = item; }
  void SetControlChecked(int controlId, bool value) override { checked[controlId] = value; }
  void SetDownloaderLanguage(const std::string& code) override { downloader = code; }
  void RefreshTexts() override { texts = skin::GetString(1); }
  int StepNumber() const override { return step; }
  int StepCount() const override { return 3; }
  void ReloadStepImages(int stepIndex) override { reloaded.push_back(stepIndex); }
  bool IsSinglePageMode() const override { return singlePage; }
  void DownloadLicense() override { ++licenses; }
  void InvalidateDialog() override { ++invalidated; }
  void UpdateStepNumber() override { ++stepNumbers; }

  int step = 2;
  bool singlePage = false;
  std::map<int, int> combo;
  std::map<int, bool> checked;
  std::string downloader;
  std::wstring texts;
  std::vector<int> reloaded;
  int licenses = 0, invalidated = 0, stepNumbers = 0;
};

TEST_F(Languages, SetLanguageSwitchesTextsFontAndButtons) {
  ASSERT_TRUE(Read(kLanguageList));
  ASSERT_TRUE(languages.ChooseStartLanguage(1, "", regPath, nullptr));
  RecordingView view;
  // Spanish gives font 2, only the second language button checked, combo item 1 and downloader
  // "es"; with StepNumber 2 the reload is asked for index 1.
  languages.SetLanguage(1, false, &view);
  EXPECT_EQ(2, skin::CurrentFontIndex());
  const std::map<int, bool> checked = {
      {skin::kCtlButtonLang1, false}, {skin::kCtlButtonLang2, true}, {skin::kCtlButtonLang3, false}};
  EXPECT_EQ(checked, view.checked);
  EXPECT_EQ((std::map<int, int>{{skin::kCtlLanguage, 1}}), view.combo);
  EXPECT_EQ("es", view.downloader);
  EXPECT_EQ(L"es 1", view.texts);
  EXPECT_EQ("es_", skin::ImageLanguagePrefix());
  EXPECT_EQ(std::vector<int>{1}, view.reloaded);
  EXPECT_EQ(1, view.licenses);
  EXPECT_EQ(1, view.invalidated);
  EXPECT_EQ(1, view.stepNumbers);
  EXPECT_EQ(L"es", StoredCode());

  // Quietly, only the state, the combo box and the buttons change; a
  // negative font number counts as 0.
  RecordingView quiet;
  quiet.singlePage = true;
  // German's font -1 reads as 0 and its strings become current, but the image prefix stays "es_"
  // and no view refresh happens; the registry value is still written.
  languages.SetLanguage(2, true, &quiet);
  EXPECT_EQ(0, skin::CurrentFontIndex());
  EXPECT_EQ(L"de 1", skin::GetString(1));
  EXPECT_EQ("es_", skin::ImageLanguagePrefix());
  EXPECT_EQ(L"", quiet.texts);
  EXPECT_TRUE(quiet.reloaded.empty());
  EXPECT_EQ(0, quiet.licenses + quiet.invalidated);
  EXPECT_TRUE(quiet.checked.at(skin::kCtlButtonLang3));
  EXPECT_EQ(L"de", StoredCode());

  // Outside the steps no pictures are reloaded; single-page themes ask for
  // no licence.
  RecordingView outside;
  outside.step = 0;
  outside.singlePage = true;
  // Step 0 asks for no reload and single-page mode for no licence, yet the dialog is still
  // invalidated.
  languages.SetLanguage(0, false, &outside);
  EXPECT_TRUE(outside.reloaded.empty());
  EXPECT_EQ(0, outside.licenses);
  EXPECT_EQ(1, outside.invalidated);

  // -1 and 3 (the record count) are out of range and ignored: the code stays "en" and no further
  // step-number update happens.
  languages.SetLanguage(-1, false, &outside);
  languages.SetLanguage(3, false, &outside);
  EXPECT_EQ("en", languages.ChosenCode());
  EXPECT_EQ(1, outside.stepNumbers);
}

// A theme has eight language buttons; a longer list checks no other control.
TEST_F(Languages, MoreLanguagesThanButtonsCheckOnlyTheButtons) {
  // All nine entries share en.lso; position 8 has no button of its own.
  const int kLanguageCount = 9;
  std::string list = "<languages>";
  for (int i = 0; i < kLanguageCount; ++i) {
    const std::string n = std::to_string(i);
    list += "<enable lang=\"l" + n + "\" file=\"en.lso\" long=\"L\" locale=\"\" id=\"" + n +
            "\" icon=\"0\"/>";
  }
  ASSERT_TRUE(Read(list + "</languages>"));
  RecordingView view;
  languages.SetLanguage(kLanguageCount - 1, true, &view);
  EXPECT_EQ("l8", languages.ChosenCode());
  ASSERT_EQ(8u, view.checked.size());
  // The map orders by control id; the test expects exactly kCtlButtonLang1 to kCtlButtonLang8, all
  // unchecked because the chosen language is the ninth.
  EXPECT_EQ(skin::kCtlButtonLang1, view.checked.begin()->first);
  EXPECT_EQ(skin::kCtlButtonLang8, view.checked.rbegin()->first);
  EXPECT_FALSE(view.checked.at(skin::kCtlButtonLang8));
}

}  // namespace
