// Every command the real main window handles has a way in: a bar, a menu, a
// key, a message bar or the toast offers it, or the one list of internal
// commands names why nothing does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "shell/core/command_producers.h"

namespace {

using CommandProducersWindow = MainFrameWithThemeCache;

TEST_F(CommandProducersWindow, EveryHandledCommandIsOfferedOrListedAsInternal) {
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    const std::vector<int> offered = OfferedCommandIds();
    const std::vector<int> handled = frame_->HandledCommandIds();
    ASSERT_GT(handled.size(), 100u);
    std::vector<int> orphans;
    for (int id : handled)
        if (!std::binary_search(offered.begin(), offered.end(), id) && InternalCommandReason(id) == nullptr)
            orphans.push_back(id);
    std::string names;
    for (int id : orphans) names += std::to_string(id) + " ";
    EXPECT_TRUE(orphans.empty()) << "handled, offered by no control and not listed as internal: " << names;

    // The list names no command that the window does not handle.
    for (const InternalCommands& entry : InternalCommandList()) {
        SCOPED_TRACE(entry.reason);
        EXPECT_LE(entry.first, entry.last);
        for (int id = entry.first; id <= entry.last; ++id)
            EXPECT_TRUE(frame_->HasCommandHandler(id)) << id;
    }
}

}  // namespace
