#pragma once
// The program's compiled resources: every file under src/resources (images,
// SVG documents) is built into the program as a table of names and bytes, so
// the program finds its artwork whatever folder it runs from. Numbered images
// are named by their id ("png/2012.png"), SVG documents by their name
// ("svg/RIBBON_SVG_DATA.svg").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

struct ResourceEntry {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// The bytes of the resource with exactly this name; nothing for an unknown name.
std::optional<std::span<const std::uint8_t>> FindResource(std::string_view name);

// Every resource's name, in name order.
std::vector<std::string_view> ResourceNames();

// The name of the numbered PNG image `id`: "png/<id>.png".
std::string PngResourceName(int id);

}  // namespace velmora::platform
