/*
 * Reads back the first sheet of an .xlsx file. ReadZipArchive supplies the members, then tinyxml2
 * parses the shared strings and the sheet. The cells and column widths go into a WorkbookSheet,
 * together with a copy of every member. The shared strings are read first because a cell of type
 * "s" holds only an index into them. An unreadable piece, a misplaced or repeated cell, or a bad
 * number ends the read through fail, which returns nothing and sets only the error message.
 */
#include "support/workbook_reader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <vector>

#include "platform/number_scan.h"
#include "support/zip_reader.h"

namespace testsupport {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

constexpr const char* kSheetMember = "xl/worksheets/sheet1.xml";
constexpr const char* kSharedStringsMember = "xl/sharedStrings.xml";

// Writes a code point below 0x10000 as one to three UTF-8 bytes, which covers the four hex digits
// of an escape. For example, 0xE9 becomes C3 A9.
void AppendUtf8(unsigned code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The format writes characters XML cannot hold as "_xHHHH_".
std::string DecodeEscapes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs seven characters: "_x", four hex digits and "_". So "a_x0041_b" becomes
        // "aAb", while "_x12_" stays as written. Adding 6 to i, plus the loop's own step, skips
        // the whole escape.
        if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_' && IsHex(text[i + 2]) &&
            IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5])) {
            AppendUtf8(static_cast<unsigned>(std::strtoul(text.substr(i + 2, 4).c_str(), nullptr, 16)), out);
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The text of a string item (<si> or <is>): its <t>, or its runs' <t>s.
std::string ItemText(const XMLElement* item) {
    std::string text;
    for (const XMLElement* part = item->FirstChildElement(); part; part = part->NextSiblingElement()) {
        const std::string name = part->Name();
        // A direct <t> gives its own text, and a run <r> gives the text of its first <t>. Any
        // other child adds nothing.
        const XMLElement* t = name == "t" ? part : name == "r" ? part->FirstChildElement("t") : nullptr;
        if (t && t->GetText()) text += t->GetText();
    }
    return DecodeEscapes(text);
}

// "B12" -> (12, 2).
bool ParseReference(const char* reference, std::pair<int, int>& cell) {
    int column = 0;
    const char* p = reference;
    // Letters count in base 26 with A = 1, so "AB12" gives column 1 * 26 + 2 = 28 and row 12. The
    // parse fails on no letters, no digits, lowercase letters, or anything after the digits.
    for (; *p >= 'A' && *p <= 'Z'; ++p) column = column * 26 + (*p - 'A' + 1);
    char* end = nullptr;
    const long row = std::strtol(p, &end, 10);
    if (column == 0 || end == p || *end != '\0') return false;
    cell = {static_cast<int>(row), column};
    return true;
}

}  // namespace

std::optional<WorkbookSheet> ReadWorkbookSheet(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<WorkbookSheet> {
        if (error) *error = what;
        return std::nullopt;
    };
    std::string zipError;
    auto members = ReadZipArchive(path, &zipError);
    if (!members) return fail(zipError);
    WorkbookSheet sheet;
    sheet.members = *members;

    std::vector<std::string> shared;
    // A workbook without shared strings is still read, but any "s" cell in it then fails as out of
    // range.
    if (const auto it = members->find(kSharedStringsMember); it != members->end()) {
        XMLDocument strings;
        if (strings.Parse(it->second.data(), it->second.size()) != tinyxml2::XML_SUCCESS) {
            return fail("the shared strings do not parse");
        }
        const XMLElement* root = strings.RootElement();
        for (const XMLElement* si = root ? root->FirstChildElement("si") : nullptr; si;
             si = si->NextSiblingElement("si")) {
            shared.push_back(ItemText(si));
        }
    }

    const auto it = members->find(kSheetMember);
    if (it == members->end()) return fail("no first sheet");
    XMLDocument document;
    if (document.Parse(it->second.data(), it->second.size()) != tinyxml2::XML_SUCCESS) {
        return fail("the sheet does not parse");
    }
    const XMLElement* root = document.RootElement();
    if (const XMLElement* cols = root ? root->FirstChildElement("cols") : nullptr) {
        for (const XMLElement* col = cols->FirstChildElement("col"); col; col = col->NextSiblingElement("col")) {
            // Each <col> sets the width of columns min through max, inclusive. A later <col>
            // overrides an earlier one for the same column, and a missing attribute reads as 0.
            for (int c = col->IntAttribute("min"); c <= col->IntAttribute("max"); ++c) {
                sheet.widths[c] = col->DoubleAttribute("width");
            }
        }
    }
    const XMLElement* data = root ? root->FirstChildElement("sheetData") : nullptr;
    if (data == nullptr) return fail("the sheet has no data element");
    for (const XMLElement* row = data->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        for (const XMLElement* c = row->FirstChildElement("c"); c; c = c->NextSiblingElement("c")) {
            std::pair<int, int> at;
            if (!c->Attribute("r") || !ParseReference(c->Attribute("r"), at)) return fail("a cell without place");
            // A cell's own reference must name the row it sits in, so r="B3" inside <row r="2">
            // fails.
            if (at.first != row->IntAttribute("r")) return fail("a cell outside its row");
            SheetCell cell;
            const char* type = c->Attribute("t");
            const XMLElement* v = c->FirstChildElement("v");
            const std::string value = v && v->GetText() ? v->GetText() : "";
            // A cell without a type is numeric, as is type "n", and its <v> must scan as a double.
            if (type == nullptr || std::string(type) == "n") {
                cell.number = true;
                const std::optional<double> number = velmora::platform::ScanDouble(value);
                if (!number) return fail("a number cell holds '" + value + "'");
                cell.value = *number;
            } else if (std::string(type) == "inlineStr") {
                const XMLElement* is = c->FirstChildElement("is");
                cell.text = is ? ItemText(is) : "";
            } else if (std::string(type) == "s") {
                // A non-numeric index reads as 0 here.
                const size_t index = std::strtoul(value.c_str(), nullptr, 10);
                if (index >= shared.size()) return fail("a shared string index out of range");
                cell.text = shared[index];
            } else {
                // A cell of any other type keeps its <v> text, with escapes decoded.
                cell.text = DecodeEscapes(value);
            }
            // emplace keeps the first cell at a place, so a second cell at the same (row, column)
            // fails the read.
            if (!sheet.cells.emplace(at, std::move(cell)).second) return fail("a cell given twice");
        }
    }
    return sheet;
}

}  // namespace testsupport
