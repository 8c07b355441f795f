#pragma once
// The bodies the tree benchmarks parse and show: a JSON document of mixed
// nesting and an XML document of many small elements.
#include <cstddef>
#include <iterator>
#include <random>
#include <string>

namespace bench {

// A JSON value of mixed members and nesting: objects and arrays down to a
// few levels, strings with some non-ASCII characters, integers, reals,
// booleans and nulls.
inline void AppendJsonValue(std::string& out, std::mt19937& random, int depth, size_t& nodes) {
    ++nodes;
    const unsigned kind = depth >= 6 ? 2 + random() % 6 : random() % 8;
    static const char* words[] = {"alpha", "beta", "caf\xC3\xA9", "delta", "\xE2\x82\xAC" "5", "path/to", "x y"};
    switch (kind) {
    case 0: {  // object
        out += '{';
        const unsigned members = 1 + random() % 6;
        for (unsigned i = 0; i < members; ++i) {
            if (i) out += ',';
            out += "\"field_" + std::to_string(random() % 500) + "_" + std::to_string(i) + "\":";
            AppendJsonValue(out, random, depth + 1, nodes);
        }
        out += '}';
        break;
    }
    case 1: {  // array
        out += '[';
        const unsigned elements = random() % 6;
        for (unsigned i = 0; i < elements; ++i) {
            if (i) out += ',';
            AppendJsonValue(out, random, depth + 1, nodes);
        }
        out += ']';
        break;
    }
    case 2:
    case 3: {
        out += '"';
        out += words[random() % std::size(words)];
        const unsigned tail = random() % 48;
        for (unsigned i = 0; i < tail; ++i) out += static_cast<char>('a' + random() % 26);
        out += '"';
        break;
    }
    case 4:
        out += std::to_string(static_cast<int>(random() % 2000000) - 1000000);
        break;
    case 5:
        out += std::to_string(random() % 1000) + "." + std::to_string(random() % 1000);
        break;
    case 6:
        out += random() % 2 ? "true" : "false";
        break;
    default:
        out += "null";
        break;
    }
}

// A JSON array of values up to `bytes` bytes.
inline std::string MakeJson(size_t bytes, unsigned seed, size_t& nodes) {
    std::mt19937 random(seed);
    std::string out = "[";
    nodes = 1;
    while (out.size() < bytes - 200) {
        if (out.size() > 1) out += ',';
        AppendJsonValue(out, random, 1, nodes);
    }
    out += ']';
    return out;
}

// `elements` elements in groups of ten under one root, each with an
// attribute and a short text.
inline std::string MakeXml(size_t elements) {
    std::string out = "<?xml version=\"1.0\"?><root>";
    for (size_t i = 0; i < elements; i += 10) {
        out += "<g n=\"" + std::to_string(i) + "\">";
        for (size_t j = 1; j < 10 && i + j < elements; ++j) {
            out += "<it k=\"" + std::to_string(j) + "\">v" + std::to_string(i + j) + "</it>";
        }
        out += "</g>";
    }
    return out + "</root>";
}

}  // namespace bench
