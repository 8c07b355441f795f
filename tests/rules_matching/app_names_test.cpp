#include <gtest/gtest.h>

#include <string>

#include "rules/rule_matching.h"

using namespace velmora::rules;
using namespace velmora::platform;

namespace {

TEST(AppNames, ArchSuffixes) {
    const struct {
        const char* name;
        bool hasSuffix;
        const char* stripped;
    } cases[] = {
        {"curl.exe x64", true, "curl.exe"},
        {"APP X86", true, "APP"},
        {"app *64", true, "app"},
        {"app *32", true, "app"},
        {"curl.exe x86 x64", true, "curl.exe"},  // stacked suffixes all go
        {"a *64 X86 x64", true, "a"},
        {" x64 x64", true, ""},
        {" x64", true, ""},  // exactly four bytes
        {"x64", false, "x64"},  // shorter than four bytes
        {"", false, ""},
        {"app *6A", false, "app *6A"},
        {"app *86", false, "app *86"},
        {"app *X64", false, "app *X64"},
        {"app x32", false, "app x32"},
        {"app\tx64", false, "app\tx64"},  // only a blank separates
        {"app_x64", false, "app_x64"},
        {"app x64 ", false, "app x64 "},
        {"app x64x", false, "app x64x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasArchSuffix(c.name), c.hasSuffix);
        EXPECT_EQ(StripArchSuffix(c.name), c.stripped);
    }
}

TEST(AppNames, AppNamesEqual) {
    const struct {
        const char *name, *ruleApp;
        bool equal;
    } cases[] = {
        {"chrome.exe x64", "Chrome.EXE", true},
        {"chrome.exe", "chrome.exe", true},
        {"curl x86 x64", "CURL", true},
        {"chrome.exe x64", "chrome.exe x64", false},  // the rule's text is not stripped
        {"chrome.exe x64", "chrome", false},
        {"\xC4pp.exe x64", "\xE4pp.exe", false},
        {" x64", "", false},
        {" x64", " x64", false},  // the name strips to empty
        {"", "", false},
        {"app", "", false},
        {"", "app", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " | " + c.ruleApp);
        EXPECT_EQ(AppNamesEqual(c.name, c.ruleApp), c.equal);
    }
}

TEST(AppNames, MakeAppLabel) {
    const struct {
        const char* name;
        bool is64;
        const char* label;
    } cases[] = {
        {"chrome.exe", false, "chrome.exe x86"},
        {"chrome.exe", true, "chrome.exe x64"},
        {"pid:1234", true, "pid:1234"},
        {"svc (pid:12) x64", false, "svc (pid:12) x64"},  // kept as it is, suffix and all
        {"PID:1", false, "PID:1 x86"},                    // "pid:" is found with case
        {"pid", true, "pid x64"},
        {"", true, " x64"},
        {"app *64", false, "app x86"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeAppLabel(c.name, c.is64), c.label);
    }
}

}  // namespace
