/*
 * Converts a DockLayout to one-line JSON and back, and keeps the normal layout in the profile.
 * Parsing checks in order: strict JSON within a nesting limit, the format version, the
 * perspective's numbers, the pane entries and the group entries, and finally
 * DockLayerState::FromParts for the cross checks. Any failure gives none. ReadNormalLayout logs
 * that case so the caller can fall back to the preset.
 */
#include "shell/core/dock_layout_store.h"

#include "platform/diag_log.h"
#include "shell/core/aui_layout_names.h"

#include <json/json.h>

#include <exception>
#include <memory>
#include <set>
#include <vector>

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// A value that is not an int, or an int that PaneIdFromInt rejects, gives none.
std::optional<PaneId> ReadPaneId(const Json::Value& value) {
    if (!value.isInt()) return std::nullopt;
    return PaneIdFromInt(value.asInt());
}

// Every entry needs a known id and boolean closed and autoHidden fields.
std::optional<std::vector<DockPaneMarks>> ReadPanes(const Json::Value& panes) {
    if (!panes.isArray()) return std::nullopt;
    std::vector<DockPaneMarks> result;
    std::set<PaneId> named;
    for (const Json::Value& entry : panes) {
        if (!entry.isObject() || !entry["closed"].isBool() || !entry["autoHidden"].isBool())
            return std::nullopt;
        std::optional<PaneId> id = ReadPaneId(entry["id"]);
        if (!id) return std::nullopt;
        named.insert(*id);
        result.push_back({*id, entry["closed"].asBool(), entry["autoHidden"].asBool()});
    }
    // Both counts must equal kAllPaneIds' size. With one id repeated, `named` comes up one short
    // and the layout is refused.
    if (named.size() != kAllPaneIds.size() || result.size() != kAllPaneIds.size()) return std::nullopt;
    return result;
}

// Only the shape is checked here. Empty groups, unknown members and a front outside its group are
// left to FromParts.
std::optional<std::vector<DockTabGroup>> ReadGroups(const Json::Value& groups) {
    if (!groups.isArray()) return std::nullopt;
    std::vector<DockTabGroup> result;
    for (const Json::Value& entry : groups) {
        if (!entry.isObject() || !entry["members"].isArray()) return std::nullopt;
        DockTabGroup group;
        for (const Json::Value& member : entry["members"]) {
            std::optional<PaneId> id = ReadPaneId(member);
            if (!id) return std::nullopt;
            group.members.push_back(*id);
        }
        std::optional<PaneId> front = ReadPaneId(entry["front"]);
        if (!front) return std::nullopt;
        group.front = *front;
        result.push_back(std::move(group));
    }
    return result;
}

}  // namespace

// Writes ids with ToInt, the same form ReadPaneId reads back, and writes panes and groups in the
// layer's own order.
std::string SerializeDockLayout(const DockLayout& layout) {
    Json::Value root(Json::objectValue);
    root["version"] = kDockLayoutFormatVersion;
    Json::Value& panes = root["panes"] = Json::Value(Json::arrayValue);
    for (const DockPaneMarks& marks : layout.layer.Panes()) {
        Json::Value entry(Json::objectValue);
        entry["id"] = ToInt(marks.id);
        entry["closed"] = marks.closed;
        entry["autoHidden"] = marks.autoHidden;
        panes.append(entry);
    }
    Json::Value& groups = root["groups"] = Json::Value(Json::arrayValue);
    for (const DockTabGroup& group : layout.layer.Groups()) {
        Json::Value entry(Json::objectValue);
        Json::Value& members = entry["members"] = Json::Value(Json::arrayValue);
        for (PaneId member : group.members) members.append(ToInt(member));
        entry["front"] = ToInt(group.front);
        groups.append(entry);
    }
    root["perspective"] = layout.perspective;

    Json::StreamWriterBuilder writer;
    // An empty indentation gives output on one line. emitUTF8 writes non-ASCII text in the
    // perspective as UTF-8 rather than as escapes.
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, root);
}

namespace {

// A saved layout nests three deep; the reader stops well before the stack
// could matter and throws when a value nests further.
constexpr int kLayoutNestingLimit = 16;

bool ReadLayoutJson(std::string_view text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    // Strict mode refuses comments, duplicate keys and text after the value.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["stackLimit"] = kLayoutNestingLimit;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The reader throws when nesting passes the limit, and any exception is turned into a plain
    // parse failure.
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::optional<DockLayout> ParseDockLayout(std::string_view text) {
    Json::Value root;
    if (!ReadLayoutJson(text, root)) return std::nullopt;
    if (!root.isObject()) return std::nullopt;
    // Only the current version is accepted; any other saved version falls back to the preset.
    if (!root["version"].isInt() || root["version"].asInt() != kDockLayoutFormatVersion) return std::nullopt;
    if (!root["perspective"].isString() || !PerspectiveNumbersInRange(root["perspective"].asString()))
        return std::nullopt;

    std::optional<std::vector<DockPaneMarks>> panes = ReadPanes(root["panes"]);
    if (!panes) return std::nullopt;
    std::optional<std::vector<DockTabGroup>> groups = ReadGroups(root["groups"]);
    if (!groups) return std::nullopt;
    // FromParts applies the checks across entries: duplicate ids, group membership and each
    // group's front.
    std::optional<DockLayerState> layer = DockLayerState::FromParts(std::move(*panes), std::move(*groups));
    if (!layer) return std::nullopt;
    return DockLayout{root["perspective"].asString(), std::move(*layer)};
}

std::optional<DockLayout> ReadNormalLayout(const velmora::platform::Profile& profile) {
    std::optional<velmora::platform::ProfileValue> value = profile.Get(kDockingLayoutsSection, kNormalLayoutName);
    // A value that is missing returns none without a log; only a value that is present but
    // unusable is logged.
    if (!value) return std::nullopt;
    const std::string* text = std::get_if<std::string>(&*value);
    // A value that is not a string is treated the same as text that fails to parse.
    std::optional<DockLayout> layout = text ? ParseDockLayout(*text) : std::nullopt;
    if (!layout) {
        velmora::platform::LogDiagnostic("The profile value %s\\%s is no docking layout; the preset is used",
                                         kDockingLayoutsSection, kNormalLayoutName);
    }
    return layout;
}

bool WriteNormalLayout(velmora::platform::Profile& profile, const DockLayout& layout) {
    // Returns whatever result the profile write reports.
    return profile.WriteString(kDockingLayoutsSection, kNormalLayoutName, SerializeDockLayout(layout));
}

}  // namespace velmora::ui
