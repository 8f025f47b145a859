// Damaged control attributes: every attribute of every control kind
// missing, unparsable or absurd (0,0 and 100000,100000 sizes among them),
// and seeded damage of a theme holding every kind. Nothing may crash; a
// control that cannot be made is left out and the rest of the step stays.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "skin/controls/control_fixture.h"
#include "skin/form/control_ids.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/mutate.h"

namespace {

// A fixed seed, so the mutated themes are the same on every run.
const uint64_t kSeed = 0x5C1A7E17;
const int kThemeCopies = test::CampaignCount(300, 10000);

// One control as theme text: element name, func binding, the id it is looked up by, attributes and
// raw child elements.
struct Control {
  const char* element;
  const char* func;
  int id;
  // A std::map, so Text writes attributes sorted by name and replacing one keeps a single entry.
  std::map<std::string, std::string> attributes;
  const char* children;
};

const char kFonts[] =
    "<fontN fontName=\"Tahoma\" fontSize=\"-12\"/><fontH fontName=\"Tahoma\" fontSize=\"-12\"/>"
    "<fontP fontName=\"Tahoma\" fontSize=\"-12\"/><fontD fontName=\"Tahoma\" fontSize=\"-12\"/>";

// Twelve kinds, each valid as written. The parameter range 0..12 below depends on this count.
std::vector<Control> Controls() {
  return {
      {"buttontext", "next", skin::kCtlNext,
       {{"pt", "10,10"}, {"texture", "four.png"}, {"text", "Next"}}, kFonts},
      {"button", "close", skin::kCtlClose,
       {{"pt", "80,10"}, {"size", "60,30"}, {"texture", "four.png"}}, ""},
      {"buttoncheck", "button_lang1", skin::kCtlButtonLang1,
       {{"pt", "150,10"}, {"imgN", "plain.png"}}, kFonts},
      {"checkbox", "checkbox_guest", skin::kCtlCheckboxGuest,
       {{"pt", "10,60"}, {"size", "150,20"}, {"texture", "box.png"}, {"text", "Portable"}}, kFonts},
      {"buttonicontext", "launch", skin::kCtlLaunch,
       {{"pt", "10,90"}, {"size", "120,30"}, {"texture", "four.png"}, {"textureIcon", "four.png"}},
       kFonts},
      {"sprite", "single_install_sprite_hide", skin::kCtlSingleInstallSpriteHide,
       {{"pt", "200,60"}, {"img", "plain.png"}}, ""},
      {"progress", "progress_progress", skin::kCtlProgressProgress,
       {{"pt", "10,130"}, {"imgBg", "plain.png"}, {"imgBar", "plain.png"}}, ""},
      {"spriteRange", "single_install_spriterange_wait", skin::kCtlSingleInstallSpriteRangeWait,
       {{"pt", "10,150"}, {"imgBg", "plain.png"}, {"imgBar", "plain.png"}}, ""},
      {"edit", "folder", skin::kCtlFolder,
       {{"pt", "10,170"}, {"size", "150,20"}, {"bgColor", "1,2,3"}}, ""},
      {"text", "caption", skin::kCtlCaption,
       {{"pt", "10,200"}, {"size", "150,20"}, {"fontName", "Tahoma"}, {"fontSize", "-12"},
        {"borderLR", "2,2"}, {"imgBg", "plain.png"}, {"bgClip", "true"}}, ""},
      {"listbox", "terms", skin::kCtlTerms,
       {{"pt", "200,100"}, {"size", "150,100"}, {"fontName", "Tahoma"}, {"fontSize", "-12"},
        {"imgItemH", "plain.png"}}, "<scroll pt=\"360,100\" texture=\"scroll.png\"/>"},
      {"combobox", "language", skin::kCtlLanguage,
       {{"pt", "200,220"}, {"size", "150,60"}, {"texture", "combo.png"}}, kFonts},
  };
}

// Empty values are dropped, so "" means a missing attribute, except text, which is written even
// when empty.
std::string Text(const Control& control) {
  std::string text = std::string("<") + control.element + " func=\"" + control.func + "\"";
  for (const auto& attribute : control.attributes)
    if (!attribute.second.empty() || attribute.first == "text")
      text += " " + attribute.first + "=\"" + attribute.second + "\"";
  return text + ">" + control.children + "</" + control.element + ">";
}

void PutPictures() {
  // four.png is 40 x 20 per sprite, in four stacked colours.
  test::PutThemeFile("four.png", test::StackedPng(40, 20, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x808080FF}));
  test::PutThemeFile("plain.png", test::PlainPng(30, 10, 0x20A020FF));
  // Eight sprites, the count a checkbox texture needs (four.png with four is refused below).
  std::vector<uint32_t> boxes(8, 0xFFFFFFFF);
  test::PutThemeFile("box.png", test::StackedPng(10, 10, boxes));
  std::vector<test::TextureBox> bar;
  // Two rows of three 10 x 10 boxes at a 12-pixel pitch, then a 10 x 60 and a 10 x 12 box below
  // them, in a 36 x 86 texture.
  for (int i = 0; i < 6; ++i) bar.push_back({1 + (i % 3) * 12, 1 + (i / 3) * 12, 10, 10, 0xA0A0A0FF});
  bar.push_back({1, 25, 10, 60, 0x303030FF});
  bar.push_back({13, 25, 10, 12, 0xF0F0F0FF});
  test::PutThemeFile("scroll.png", test::TexturePng(36, 86, 0x00000000, bar));
  test::PutThemeFile("combo.png", test::StackedPng(150, 20, {1, 2, 3, 4, 5, 6}));
}

// Makes the dialog of the controls; it must come into being with no more
// controls than were written and show its step without trouble. The
// dialog stays hidden: mapping hundreds of windows would take minutes.
void LoadAndShow(const std::string& controls, size_t written, const std::string& what) {
  test::ThemeDialog theme;
  ASSERT_TRUE(theme.Parse(test::OneStepTheme(controls))) << what;
  ASSERT_TRUE(theme.Create()) << what;
  ASSERT_TRUE(theme.Dialog().ShowStep(1, 0)) << what;
  // A damaged control may be left out but never multiplied, so the count stays at or below what
  // was written.
  EXPECT_LE(theme.Dialog().Form(0)->GetControlCount(), written) << what;
  test::PumpMessages();
}

// One case per control kind, each with every attribute damaged in turn.
class ControlAttributeDamage : public ::testing::TestWithParam<size_t> {};

TEST_P(ControlAttributeDamage, BadValuesLeaveOnlyTheirControlOut) {
  PutPictures();
  // Values tried: dropped attribute, junk, zero, huge and negative pairs, too many parts, a bare
  // "0x", a leading space, 2147483648 (one past the largest 32-bit int), a missing file, and an
  // existing picture in the wrong place.
  const std::vector<std::string> values = {"",           "x",   "0,0",  "100000,100000", "-5,-5",
                                           "1,2,3,4",    "0x", " 7",    "2147483648",    "nope.png",
                                           "four.png"};
  const std::vector<Control> all = Controls();
  // Guards against the parameter range outgrowing the list.
  ASSERT_LT(GetParam(), all.size());
  {
    const Control& control = all[GetParam()];
    for (const auto& attribute : control.attributes) {
      for (const std::string& value : values) {
        Control damaged = control;
        // Replaces the one attribute, leaving the others valid.
        damaged.attributes[attribute.first] = value;
        LoadAndShow(Text(damaged), 1, std::string(control.element) + " " + attribute.first + "=" + value);
      }
    }
  }
}

// One instance for each of the twelve kinds.
INSTANTIATE_TEST_SUITE_P(EveryKind, ControlAttributeDamage, ::testing::Range<size_t>(0, 12));

TEST(ControlDamage, AbsurdSizesLeaveTheControlOut) {
  PutPictures();
  struct Case {
    const char* element;
    const char* attribute;
    const char* value;
    bool present;
  };
  // Whether each kind survives one absurd value. A button with size 0,0 falls back to its sprite
  // size and stays.
  const Case cases[] = {
      {"button", "size", "0,0", true},             // takes the first sprite's size
      {"button", "size", "100000,100000", false},
      {"checkbox", "size", "0,0", false},
      {"checkbox", "size", "100000,100000", false},
      {"edit", "size", "0,0", false},
      {"edit", "size", "100000,100000", false},
      {"listbox", "size", "100000,100000", false},
      {"combobox", "size", "0,0", false},
      {"checkbox", "texture", "four.png", false},  // four sprites, not eight
      {"progress", "imgBar", "four.png", false},   // not the background's size
  };
  for (const Case& c : cases) {
    for (const Control& control : Controls()) {
      // Only controls of the case's element are damaged.
      if (std::string(control.element) != c.element) continue;
      Control damaged = control;
      damaged.attributes[c.attribute] = c.value;
      test::ThemeDialog theme;
      // The theme must still load even when the damaged control is left out.
      ASSERT_TRUE(theme.Parse(test::OneStepTheme(Text(damaged))) && theme.Create());
      EXPECT_EQ(theme.Dialog().GetControlById(control.id) != nullptr, c.present)
          << c.element << " " << c.attribute << "=" << c.value;
    }
  }
}

TEST(ControlDamage, DamagedThemesWithEveryKindLoadOrFailWhole) {
  PutPictures();
  std::string all;
  const std::vector<Control> controls = Controls();
  for (const Control& control : controls) all += Text(control);
  {
    // Undamaged, the combined step must produce all twelve controls, proving the baseline before
    // damage.
    test::ThemeDialog theme;
    ASSERT_TRUE(theme.Parse(test::OneStepTheme(all)) && theme.Create());
    EXPECT_EQ(theme.Dialog().Form(0)->GetControlCount(), controls.size());
  }
  test::XorShift random(kSeed);
  int refused = 0;
  for (int i = 0; i < kThemeCopies; ++i) {
    test::ThemeDialog theme;
    // The whole one-step config is mutated, not just the controls, so the parser and creation both
    // see damage.
    const std::string text = test::Mutate(
        "<config><common><region/></common><forms><step num=\"1\" img=\"plain.png\">" + all +
            "</step></forms></config>",
        random);
    // A refused theme is counted rather than failed, because damage may fairly make it unusable as
    // a whole.
    if (!theme.Parse(text) || !theme.Create()) {
      ++refused;
      continue;
    }
    // A step is shown only if some form survived, using its own number.
    if (theme.Dialog().FormCount() > 0) theme.Dialog().ShowStep(theme.Dialog().Form(0)->GetNum(), 0);
    test::PumpMessages();
  }
  test::ReportDamage("controls", kThemeCopies, refused);
}

}  // namespace
