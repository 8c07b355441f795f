// The composer's settings dialog over a real profile in a private folder:
// what the fields show, what they store, and when the proxy fields take input.
#include "tools/core/composer_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/profile.h"
#include "support/test_env.h"
#include "tools/core/submit_settings.h"

using namespace velmora::tools;
using velmora::platform::Profile;

namespace {

// Each test opens a profile file in its own private folder. Stored rereads that file read-only, so
// the tests check both the in-memory profile and what reached disk.
class ComposerSettingsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(profile_.Open(env_.Path("profile"))); }

    // The profile as a fresh reader of its file sees it.
    SubmitterSettings Stored() const {
        Profile reread;
        // EXPECT rather than ASSERT is used because the helper must still return a value.
        EXPECT_TRUE(reread.LoadReadOnly(env_.Path("profile")));
        return ReadSubmitterSettings(reread);
    }

    testsupport::TestEnvironment env_;
    Profile profile_;
};

// An empty profile shows mode 0, an empty server and port text "80", with the proxy fields
// disabled.
TEST_F(ComposerSettingsTest, LoadShowsEachStoredModeAndEnablesTheProxyFieldsOnlyForTheNamedProxy) {
    EXPECT_EQ(LoadSubmitterSettings(profile_),
              (SubmitterSettingsForm{0, "", "80", true, false, false}));
    EXPECT_FALSE(ProxyFieldsEnabled(profile_));

    profile_.WriteString(kSubmitterSection, "ProxyServer", "proxy.example");
    profile_.WriteInt(kSubmitterSection, "ProxyPort", -3128);
    profile_.WriteInt(kSubmitterSection, "Redirect", 0);
    profile_.WriteInt(kSubmitterSection, "Cookies", 7);
    profile_.WriteInt(kSubmitterSection, "Auth", 1);
    // Stored modes 0 to 2 check their radio button. Any other value checks none, and
    // FocusedProxyMode then falls back to 0. The proxy fields are enabled only for mode 2.
    const struct {
        int64_t stored;
        std::optional<int> shown;
        bool fieldsEnabled;
        int focused;
    } cases[] = {
        {0, 0, false, 0}, {1, 1, false, 1}, {2, 2, true, 2}, {3, std::nullopt, false, 0}, {-1, std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        profile_.WriteInt(kSubmitterSection, "ProxyMode", c.stored);
        const SubmitterSettingsForm form = LoadSubmitterSettings(profile_);
        // A stored port of -3128 is shown as the text "-3128", and the stored flags 0, 7 and 1 are
        // shown as false, true and true.
        EXPECT_EQ(form, (SubmitterSettingsForm{c.shown, "proxy.example", "-3128", false, true, true}));
        EXPECT_EQ(ProxyFieldsEnabled(profile_), c.fieldsEnabled);
        EXPECT_EQ(FocusedProxyMode(form), c.focused);
    }
}

// The cases run in sequence on one profile, so each sees what the previous one stored. In the
// second case, with no radio checked, mode 2 from the first case is kept. An emptied server field
// keeps kept.example, and the port text "80x" is stored as 0.
TEST_F(ComposerSettingsTest, SaveWritesTheFieldsAsTheDialogHoldsThem) {
    profile_.WriteInt(kSubmitterSection, "ProxyMode", 1);
    profile_.WriteString(kSubmitterSection, "ProxyServer", "kept.example");
    const struct {
        const char* what;
        SubmitterSettingsForm form;
        SubmitterSettings stored;
    } cases[] = {
        {"emptied server keeps the stored one", {2, "", "8080", false, true, false}, {2, "kept.example", 8080, 0, 1, 0}},
        {"no radio checked keeps the mode", {std::nullopt, "", "1", true, false, true}, {2, "kept.example", 1, 1, 0, 1}},
        {"user information as typed", {0, "user:pw@p.example", "3128", true, true, true},
         {0, "user:pw@p.example", 3128, 1, 1, 1}},
        {"port that is no number", {1, "p2.example", "80x", false, false, false}, {1, "p2.example", 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveSubmitterSettings(c.form, profile_);
        EXPECT_EQ(ReadSubmitterSettings(profile_), c.stored);
        EXPECT_EQ(Stored(), c.stored);
    }
}

// Only an optional minus sign followed by decimal digits within the int range parses. Blanks, a
// plus sign, hex, decimals, trailing text or overflow all give 0, as does the lone "-".
TEST(ProxyPortFromTextTest, OneWholeSignedDecimalInTheIntRange) {
    const struct {
        std::string text;
        int64_t port;
    } cases[] = {
        {"8080", 8080},
        {"-1", -1},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"2147483648", 0},
        {"99999999999999999999", 0},
        {"", 0},
        {"abc", 0},
        {"80x", 0},
        {" 80", 0},
        {"8 0", 0},
        {"0x50", 0},
        {"8.080", 0},
        {"+80", 0},
        {"-", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ProxyPortFromText(c.text), c.port) << "'" << c.text << "'";
}

}  // namespace
