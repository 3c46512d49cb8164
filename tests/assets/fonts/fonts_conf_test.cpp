/*
 * Loads the project's fonts.conf into a separate fontconfig configuration and checks which fonts
 * it selects for the names it is asked for. Each test starts with a new configuration, built in
 * SetUp, so no state passes between tests. A query keeps fontconfig's order: parse the name, apply
 * the configuration's rules, fill in defaults, then match or sort. Two tests look at the single
 * best match, the third walks the sorted fallback list. The expected families must be among the
 * fonts the configuration finds.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class FontsConfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config_ = FcConfigCreate();
        const std::string path = std::string(POMUTA_ASSETS_DIR) + "/fonts/fonts.conf";
        ASSERT_TRUE(
            FcConfigParseAndLoad(config_, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue))
            << path;
        // Parsing only reads the rules and directories; this scans for the fonts, and matching has
        // none to choose from before it.
        ASSERT_TRUE(FcConfigBuildFonts(config_));
    }
    // Runs even when an assertion in SetUp failed, so the configuration is released either way.
    void TearDown() override { FcConfigDestroy(config_); }

    // The family of the font fontconfig picks for `name`, and whether it has `codepoint`.
    std::string match(const std::string& name, FcChar32 codepoint, bool& covers) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
        // The rules must run before the defaults, which fill in only what is still unset.
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* font = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        std::string family;
        covers = false;
        if (font != nullptr) {
            FcChar8* value = nullptr;
            // The string belongs to `font`, so it is copied before that pattern is destroyed.
            if (FcPatternGetString(font, FC_FAMILY, 0, &value) == FcResultMatch) {
                family = reinterpret_cast<const char*>(value);
            }
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch) {
                covers = FcCharSetHasChar(charset, codepoint);
            }
            FcPatternDestroy(font);
        }
        return family;
    }

    FcConfig* config_ = nullptr;
};

TEST_F(FontsConfTest, HiraginoNamesMapToIpaGothicWithJapanese) {
    for (const char* name : {"HiraKakuProN-W1", "HiraKakuProN-W3", "HiraKakuProN-W6"}) {
        bool covers = false;
        EXPECT_EQ(match(name, 0x3042 /* あ */, covers), "IPAGothic") << name;
        EXPECT_TRUE(covers) << name;
    }
}

TEST_F(FontsConfTest, ArialInEitherCaseMapsToLiberationSans) {
    for (const char* name : {"arial", "Arial"}) {
        bool covers = false;
        EXPECT_EQ(match(name, '0', covers), "Liberation Sans") << name;
        EXPECT_TRUE(covers) << name;
    }
}

// Arial labels also show Japanese ("%d月%zd日"); the fallback after Liberation Sans must have it.
TEST_F(FontsConfTest, ArialFallsBackToIpaGothicForJapanese) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial"));
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // FcTrue trims fonts that add no new characters; the first font with a given character always
    // stays.
    FcFontSet* set = FcFontSort(config_, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    ASSERT_NE(set, nullptr);
    std::string firstWithKanji;
    // Stops at the first hit; without one the name stays empty and the comparison fails.
    for (int i = 0; i < set->nfont && firstWithKanji.empty(); ++i) {
        FcCharSet* charset = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
            FcCharSetHasChar(charset, 0x6708 /* 月 */) &&
            FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
            firstWithKanji = reinterpret_cast<const char*>(family);
        }
    }
    FcFontSetDestroy(set);
    EXPECT_EQ(firstWithKanji, "IPAGothic");
}

}  // namespace
