// The JSON array printed member by member equals the styled writer's print of
// the whole array, whichever way the writer lays out the nested arrays.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "export_fixture.h"
#include "formats/streamed_print.h"

using namespace velmora::formats;

namespace {

Json::Value Numbers(int count) {
    Json::Value array(Json::arrayValue);
    for (int i = 0; i < count; ++i) array.append(i);
    return array;
}

Json::Value Strings(const std::vector<std::string>& texts) {
    Json::Value array(Json::arrayValue);
    for (const std::string& text : texts) array.append(text);
    return array;
}

// Members whose nested arrays the writer prints on one line or on several:
// few short values, 25 values (the count alone breaks the line), 24 values
// (their line is too long), values whose line reaches the right margin of 74
// or stays just below it, arrays of arrays, empty containers and texts with
// escapes.
std::vector<Json::Value> MakeMembers() {
    std::vector<Json::Value> members;
    Json::Value a(Json::objectValue);
    a["short"] = Numbers(3);
    a["counted"] = Numbers(25);
    a["longLine"] = Numbers(24);
    a["emptyArray"] = Json::Value(Json::arrayValue);
    a["emptyObject"] = Json::Value(Json::objectValue);
    members.push_back(a);

    // "[ " + texts joined by ", " + " ]": 4 + 2 + 2 * 34 quoted = 74 at the margin.
    Json::Value b(Json::objectValue);
    b["atMargin"] = Strings({std::string(32, 'x'), std::string(32, 'y')});
    b["belowMargin"] = Strings({std::string(32, 'x'), std::string(31, 'y')});
    b["text"] = "quote \" backslash \\ line\nfeed tab\t <&> \xC3\xA9";
    Json::Value nested(Json::arrayValue);
    nested.append(Numbers(2));
    nested.append(Numbers(30));
    nested.append(Json::Value(Json::arrayValue));
    b["nested"] = nested;
    members.push_back(b);

    Json::Value objects(Json::arrayValue);  // an array as a member, holding objects
    objects.append(a);
    objects.append(Json::Value(Json::objectValue));
    members.push_back(objects);

    Json::Value c(Json::objectValue);
    c["deep"]["deeper"]["list"] = Strings({"one", "two"});
    c["number"] = 1.5;
    c["flag"] = true;
    c["none"] = Json::Value();
    members.push_back(c);
    return members;
}

std::string PrintStreamed(const std::vector<Json::Value>& members) {
    std::string text;
    size_t failed = 99;
    const PrintResult result = PrintStreamedStyledJsonArray(
        members.size(),
        [&](size_t i, Json::Value& member) {
            member = members[i];
            return true;
        },
        [&](const char* data, size_t size) {
            text.append(data, size);
            return true;
        },
        failed);
    EXPECT_EQ(result, PrintResult::Done);
    return text;
}

TEST(StreamedPrintTest, JsonArrayEqualsTheStyledWritersWholePrint) {
    const std::vector<Json::Value> all = MakeMembers();
    for (size_t count = 0; count <= all.size(); ++count) {
        const std::vector<Json::Value> members(all.begin(), all.begin() + count);
        Json::Value whole(Json::arrayValue);
        for (const Json::Value& member : members) whole.append(member);
        EXPECT_EQ(PrintStreamed(members), export_test::PrintStyled(whole)) << count << " members";
    }
}

// The fixture does switch the nested layouts both ways.
TEST(StreamedPrintTest, FixtureHoldsOneLineAndManyLineArrays) {
    const std::string text = export_test::PrintStyled(MakeMembers()[1]);
    EXPECT_NE(text.find("\"belowMargin\" : [ \""), std::string::npos);
    EXPECT_NE(text.find("\"atMargin\" : [\n"), std::string::npos);
    EXPECT_NE(text.find("[ 0, 1 ]"), std::string::npos);
}

// A member that is no non-empty container would change the array's layout;
// it fails like a member whose writer fails.
TEST(StreamedPrintTest, MembersThatCannotBeStreamedFail) {
    const struct {
        const char* name;
        Json::Value value;
        bool writerResult;
    } cases[] = {
        {"number", Json::Value(5), true},
        {"empty object", Json::Value(Json::objectValue), true},
        {"empty array", Json::Value(Json::arrayValue), true},
        {"writer fails", MakeMembers()[0], false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t failed = 99;
        std::string text;
        const PrintResult result = PrintStreamedStyledJsonArray(
            3,
            [&](size_t i, Json::Value& member) {
                member = i == 1 ? c.value : MakeMembers()[0];
                return i == 1 ? c.writerResult : true;
            },
            [&](const char* data, size_t size) {
                text.append(data, size);
                return true;
            },
            failed);
        EXPECT_EQ(result, PrintResult::ItemFailed);
        EXPECT_EQ(failed, 1u);
    }
}

TEST(StreamedPrintTest, FailingSinkStopsThePrint) {
    for (const size_t count : {size_t{0}, size_t{2}}) {
        size_t failed = 99;
        int calls = 0;
        const PrintResult result = PrintStreamedStyledJsonArray(
            count,
            [&](size_t, Json::Value& member) {
                member = MakeMembers()[3];
                return true;
            },
            [&](const char*, size_t) {
                ++calls;
                return false;
            },
            failed);
        EXPECT_EQ(result, PrintResult::SinkFailed) << count;
        EXPECT_EQ(calls, 1);
    }
}

}  // namespace
