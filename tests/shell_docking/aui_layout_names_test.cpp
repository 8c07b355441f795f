// Reading the pane names of a docking manager perspective.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/core/aui_layout_names.h"

using namespace velmora::ui;

namespace {

using Names = std::vector<std::string>;

TEST(PerspectiveNamesTest, NamesInTextOrder) {
    struct Case {
        const char* text;
        std::optional<Names> names;
    };
    const std::vector<Case> cases = {
        {"layout2|name=1011;caption=Request;dir=3|name=group1019;dir=2|dock_size(3,0,0)=300|",
         Names{"1011", "group1019"}},
        // Escaped delimiters in a caption, the name not first, spaces and case.
        {"layout2|caption=a\\;b\\|c; NAME = 1005 ;dir=2|dock_size(2,0,0)=360|", Names{"1005"}},
        // An escaped bar inside a name, and a part without a name.
        {"layout2|name=a\\|b|dir=2;caption=x|", Names{"a|b", ""}},
        // Reading stops at the first empty part.
        {"layout2|name=1011||name=1012|", Names{"1011"}},
        {"layout2|", Names{}},
        {"layout2", Names{}},
        {"layout1|name=1011|", std::nullopt},
        {"", std::nullopt},
        {"name=1011|layout2|", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PerspectivePaneNames(c.text), c.names);
    }
}

// A perspective as the manager writes it holds; a number out of its range, or
// a field the manager writes as a number that is none, refuses the whole text.
TEST(PerspectiveNamesTest, NumbersHeldToTheirRanges) {
    const std::string pane =
        "name=1011;caption=a\\;b;state=2099196;dir=2;layer=0;row=0;pos=0;prop=100000;bestw=300;besth=200;"
        "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1920;floaty=-1;floatw=400;floath=300";
    const std::string written = "layout2|" + pane + "|dock_size(2,0,0)=300|";
    EXPECT_TRUE(PerspectiveNumbersInRange(written));
    EXPECT_TRUE(PerspectiveNumbersInRange("layout2|name=1005;caption=x=1;dir=2|\"q\" \\ |dock_size(1,0,0)=360|"));
    EXPECT_TRUE(PerspectiveNumbersInRange("layout2|name=1||floatw=99999999999|")) << "not read past an empty part";
    EXPECT_TRUE(PerspectiveNumbersInRange("layout2|name=1;;floatw=99999999999|")) << "not read past a field without a key";

    const std::string limit = std::to_string(kPerspectiveNumberLimit);
    const std::string pastLimit = std::to_string(kPerspectiveNumberLimit + 1);
    const struct {
        const char* field;
        std::string value;
        bool held;
    } cases[] = {
        {"floatw", limit, true},
        {"floatx", "-" + limit, true},
        {"floatw", pastLimit, false},
        {"floatx", "-" + pastLimit, false},
        {"besth", "9223372036854775807", false},
        {"minw", "-9223372036854775808", false},
        {"bestw", "99999999999999999999999", false},
        {"dir", "two", false},
        {"pos", "", false},
        {"prop", std::to_string(kPerspectiveProportionLimit), true},
        {"prop", std::to_string(kPerspectiveProportionLimit + 1), false},
        {"state", "4294967295", true},
        {"state", "4294967296", false},
        {"state", "-1", false},
        {"dock_size(2,0,0)", pastLimit, false},
        {"dock_size(2,0,99999999999)", "300", false},
        {"dock_size(2,0,0)", "300x", false},
    };
    for (const auto& c : cases) {
        const std::string field = std::string(c.field) + "=" + c.value;
        SCOPED_TRACE(field);
        const std::string text = std::string(c.field).starts_with("dock_size")
                                     ? "layout2|" + pane + "|" + field + "|"
                                     : "layout2|" + pane + ";" + field + "|dock_size(2,0,0)=300|";
        EXPECT_EQ(PerspectiveNumbersInRange(text), c.held);
    }
}

}  // namespace
