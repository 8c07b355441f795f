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

}  // namespace
