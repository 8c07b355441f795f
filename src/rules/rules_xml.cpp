// The rules document: its writer, its reader and its files. Every value is an
// attribute: integers in decimal, texts URL-escaped. One visit function per
// record names its attributes in written order with their reader defaults, and
// serves both directions.
#include <tinyxml2.h>

#include <algorithm>
#include <new>
#include <utility>

#include "link/ipc_client.h"
#include "formats/xml_escaping.h"
#include "platform/folders.h"
#include "platform/number_scan.h"
#include "rules/rules_file.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"

namespace velmora::rules {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::formats;

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

constexpr const char* kRootName = "Corvantis";
constexpr const char* kSectionNames[] = {"HttpFilter",    "AutoResponder", "HostRedirector",
                                         "HttpModifier",  "TcpRedirector", "HttpEngine",
                                         "Highlighting",  "HttpSubmitter"};

// The colour of a highlighting rule that carries neither its own colours nor
// the older single "Color".
constexpr uint32_t kLegacyDefaultColor = 0x327D00;

template <class Io, class Edit>
void VisitHeaderEdit(Io& io, Edit& edit);

int32_t ReadInt(const XMLElement& element, const char* name, int32_t fallback) {
    const char* raw = element.Attribute(name);
    if (!raw) return fallback;
    return velmora::platform::ScanInt32(raw).value_or(fallback);
}

// Reads the attributes of one element into a record.
class AttributeReader {
public:
    explicit AttributeReader(const XMLElement& element) : element_(element) {}

    void Int(const char* name, int32_t& value, int32_t fallback) {
        value = ReadInt(element_, name, fallback);
    }
    void Text(const char* name, std::string& value, const char* fallback) {
        value = GetEscapedAttribute(&element_, name, fallback);
    }
    // Written only when not empty; reads like any text.
    void TextIfSet(const char* name, std::string& value) { Text(name, value, ""); }

    // A highlighting colour; absent or unparsable, the older "Color" stands in.
    void Colour(const char* name, uint32_t& value) {
        const int32_t legacy = ReadInt(element_, "Color", static_cast<int32_t>(kLegacyDefaultColor));
        value = static_cast<uint32_t>(ReadInt(element_, name, legacy));
    }

    // The first child named `listName`; every child of it, whatever its name, is
    // one change. Without that child the list is empty.
    void HeaderEdits(const char* listName, const char* /*itemName*/, std::vector<HeaderEdit>& list) {
        list.clear();
        const XMLElement* listElement = element_.FirstChildElement(listName);
        if (!listElement) return;
        for (const XMLElement* item = listElement->FirstChildElement(); item;
             item = item->NextSiblingElement()) {
            HeaderEdit edit;
            AttributeReader reader(*item);
            VisitHeaderEdit(reader, edit);
            list.push_back(std::move(edit));
        }
    }

private:
    const XMLElement& element_;
};

// Writes a record's attributes (and header-change lists) onto one element.
class AttributeWriter {
public:
    explicit AttributeWriter(XMLElement& element) : element_(element) {}

    void Int(const char* name, int32_t value, int32_t /*fallback*/) {
        element_.SetAttribute(name, value);
    }
    void Text(const char* name, const std::string& value, const char* /*fallback*/) {
        SetEscapedAttribute(&element_, name, value);
    }
    void TextIfSet(const char* name, const std::string& value) {
        if (!value.empty()) SetEscapedAttribute(&element_, name, value);
    }
    void Colour(const char* name, uint32_t value) {
        element_.SetAttribute(name, static_cast<int32_t>(value));
    }
    void HeaderEdits(const char* listName, const char* itemName, const std::vector<HeaderEdit>& list) {
        XMLElement* listElement = element_.InsertNewChildElement(listName);
        for (const HeaderEdit& edit : list) {
            AttributeWriter writer(*listElement->InsertNewChildElement(itemName));
            VisitHeaderEdit(writer, edit);
        }
    }

private:
    XMLElement& element_;
};

// The visits: `Record` is const for writing and mutable for reading.

template <class Io, class Edit>
void VisitHeaderEdit(Io& io, Edit& edit) {
    io.Text("Regex", edit.Regex, "");
    io.TextIfSet("Value", edit.Value);
    io.TextIfSet("Action", edit.Action);
}

// The filter and the auto-responder share the record but name its last three texts differently.
struct UrlRuleNames {
    const char* app;
    const char* method;
    const char* ipAddr;
};
constexpr UrlRuleNames kFilterNames{"App", "Method", "IpAddr"};
constexpr UrlRuleNames kAutoResponderNames{"ResponseHeader", "ResponseContent", "ResponseFile"};

// The attributes that filter, auto-responder and modifier rules begin with.
template <class Io, class Rule>
void VisitNumberedUrlRule(Io& io, Rule& rule) {
    io.Int("Id", rule.Id, 0);
    io.Int("Enabled", rule.Enabled, 1);
    io.Text("Name", rule.Name, "");
    io.Int("UrlMatch", rule.UrlMatch, 0);
    io.Text("Url", rule.Url, "");
}

template <class Io, class Rule>
void VisitUrlRule(Io& io, Rule& rule, const UrlRuleNames& names) {
    VisitNumberedUrlRule(io, rule);
    io.Text(names.app, rule.App, "");
    io.Text(names.method, rule.Method, "");
    io.Text(names.ipAddr, rule.IpAddr, "");
}

template <class Io, class Rule>
void VisitHostRedirectRule(Io& io, Rule& rule) {
    io.Int("Enabled", rule.Enabled, 1);
    io.Text("Name", rule.Name, "");
    io.Text("FromAddr", rule.FromAddr, "");
    io.Text("FromHost", rule.FromHost, "");
    io.Text("ToAddr", rule.ToAddr, "");
    io.Text("ToHost", rule.ToHost, "");
    io.HeaderEdits("MatchRequest", "Match", rule.MatchRequest);
    io.HeaderEdits("ModifyHeaders", "Modify", rule.ModifyHeaders);
}

template <class Io, class Rule>
void VisitModifierRule(Io& io, Rule& rule) {
    VisitNumberedUrlRule(io, rule);
    io.HeaderEdits("RequestHeaders", "RequestHeaders", rule.RequestHeaders);
    io.HeaderEdits("ResponseHeaders", "ResponseHeaders", rule.ResponseHeaders);
}

template <class Io, class Rule>
void VisitTcpRedirectRule(Io& io, Rule& rule) {
    io.Int("Enabled", rule.Enabled, 1);
    io.Text("Name", rule.Name, "");
    io.Text("FromAddr", rule.FromAddr, "");
    io.Text("ToAddr", rule.ToAddr, "");
}

template <class Io, class Rule>
void VisitHighlightRule(Io& io, Rule& rule) {
    io.Int("Enabled", rule.Enabled, 1);
    io.Text("Name", rule.Name, "");
    io.Int("UseRegex", rule.UseRegex, 0);
    io.Colour("DarkThemeColor", rule.DarkThemeColor);
    io.Colour("WhiteThemeColor", rule.WhiteThemeColor);
    io.Int("Bold", rule.Bold, 0);
    io.Int("EntireRow", rule.EntireRow, 0);
    io.Int("Column", rule.Column, 0);
    io.Int("Expression", rule.Expression, 1);
    io.Text("Val1", rule.Val1, "");
    io.Text("Val2", rule.Val2, "");
}

// The request texts; the current request's Name and Enabled are not part of the document.
template <class Io, class Request>
void VisitRequestTexts(Io& io, Request& request, const char* methodFallback) {
    io.Text("Method", request.Method, methodFallback);
    io.Text("Url", request.Url, "http://");
    io.Text("Header", request.Headers, "");
    io.Text("Content", request.Content, "");
    io.Text("File", request.File, "");
}

template <class Io, class Request>
void VisitSavedRequest(Io& io, Request& request) {
    io.Int("Enabled", request.Enabled, 1);
    io.Text("Name", request.Name, "");
    VisitRequestTexts(io, request, "");
}

template <class Io, class Store>
void VisitEngineOptions(Io& io, Store& store) {
    io.Int("IsAskedForChat", store.IsAskedForChat, 0);
    io.Int("EnableAnalytics", store.EnableAnalytics, 1);
}

// One section element with a "Rule" element per record.
template <class Rule, class Visit>
XMLElement& WriteSection(XMLElement& root, const char* section, const std::vector<Rule>& list,
                         Visit visit) {
    XMLElement* sectionElement = root.InsertNewChildElement(section);
    for (const Rule& rule : list) {
        AttributeWriter writer(*sectionElement->InsertNewChildElement("Rule"));
        visit(writer, rule);
    }
    return *sectionElement;
}

// Replaces `list` with one record per child of the section, whatever the
// child's name, unless `skip` refuses it. False (and `list` untouched) when the
// section is missing.
template <class Rule, class Visit, class Skip>
bool ReadSection(const XMLElement& root, const char* section, std::vector<Rule>& list, Visit visit,
                 Skip skip) {
    const XMLElement* sectionElement = root.FirstChildElement(section);
    if (!sectionElement) return false;
    list.clear();
    for (const XMLElement* child = sectionElement->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (skip(*child)) continue;
        Rule rule;
        AttributeReader reader(*child);
        visit(reader, rule);
        list.push_back(std::move(rule));
    }
    return true;
}

template <class Rule, class Visit>
bool ReadSection(const XMLElement& root, const char* section, std::vector<Rule>& list, Visit visit) {
    return ReadSection(root, section, list, visit, [](const XMLElement&) { return false; });
}

// The lowest positive Id no rule of `list` has.
template <class Rule>
int32_t LowestFreeId(const std::vector<Rule>& list) {
    std::vector<int32_t> ids;
    for (const Rule& rule : list) {
        if (rule.Id > 0) ids.push_back(rule.Id);
    }
    std::sort(ids.begin(), ids.end());
    int32_t free = 1;
    for (int32_t id : ids) {
        if (id > free) break;
        if (id == free) ++free;
    }
    return free;
}

// Gives every rule without an Id (0) the next one after the largest Id read,
// and sets `nextId` to the one after those; once the Ids reach the largest
// there can be, the lowest free ones instead. Other Ids, negative or repeated
// ones included, stay.
template <class Rule>
void NumberNewRules(std::vector<Rule>& list, int32_t& nextId) {
    int32_t largest = 0;
    for (const Rule& rule : list) largest = std::max(largest, rule.Id);
    bool counting = largest < INT32_MAX;
    nextId = counting ? largest + 1 : LowestFreeId(list);
    for (Rule& rule : list) {
        if (rule.Id != 0) continue;
        rule.Id = nextId;
        counting = counting && nextId < INT32_MAX;
        nextId = counting ? nextId + 1 : LowestFreeId(list);
    }
}

bool IsShowOnlyRule(const XMLElement& element) { return ReadInt(element, "ShowOnly", 0) != 0; }

void PrintIndented(const XMLDocument& document, std::string& out) {
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    out.assign(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

}  // namespace

void RulesStore::WriteXml(XMLDocument& document) const {
    XMLElement* root = document.NewElement(kRootName);
    document.InsertEndChild(root);

    WriteSection(*root, "HttpFilter", HttpFilterRules,
                 [](auto& io, const UrlRule& rule) { VisitUrlRule(io, rule, kFilterNames); });
    WriteSection(*root, "AutoResponder", AutoResponderRules,
                 [](auto& io, const UrlRule& rule) { VisitUrlRule(io, rule, kAutoResponderNames); });
    WriteSection(*root, "HostRedirector", HostRedirectRules,
                 [](auto& io, const HostRedirectRule& rule) { VisitHostRedirectRule(io, rule); });
    WriteSection(*root, "HttpModifier", HttpModifierRules,
                 [](auto& io, const ModifierRule& rule) { VisitModifierRule(io, rule); });
    WriteSection(*root, "TcpRedirector", TcpRedirectRules,
                 [](auto& io, const TcpRedirectRule& rule) { VisitTcpRedirectRule(io, rule); });

    AttributeWriter engine(*root->InsertNewChildElement("HttpEngine"));
    VisitEngineOptions(engine, *this);

    WriteSection(*root, "Highlighting", HighlightRules,
                 [](auto& io, const HighlightRule& rule) { VisitHighlightRule(io, rule); });
    AttributeWriter submitter(WriteSection(
        *root, "HttpSubmitter", SavedRequests,
        [](auto& io, const ComposerRequest& request) { VisitSavedRequest(io, request); }));
    VisitRequestTexts(submitter, CurrentRequest, "GET");
}

int RulesStore::ReadXml(const XMLDocument& document, int check) {
    const XMLElement* root = document.FirstChildElement(kRootName);
    if (!root) return 0;
    if (check) {
        for (const char* section : kSectionNames) {
            if (!root->FirstChildElement(section)) return 0;
        }
    }

    if (ReadSection(*root, "HttpFilter", HttpFilterRules,
                    [](auto& io, UrlRule& rule) { VisitUrlRule(io, rule, kFilterNames); },
                    IsShowOnlyRule)) {
        NumberNewRules(HttpFilterRules, NextHttpFilterId);
    }
    if (ReadSection(*root, "AutoResponder", AutoResponderRules,
                    [](auto& io, UrlRule& rule) { VisitUrlRule(io, rule, kAutoResponderNames); })) {
        NumberNewRules(AutoResponderRules, NextAutoResponderId);
    }
    ReadSection(*root, "HostRedirector", HostRedirectRules,
                [](auto& io, HostRedirectRule& rule) { VisitHostRedirectRule(io, rule); });
    if (ReadSection(*root, "HttpModifier", HttpModifierRules,
                    [](auto& io, ModifierRule& rule) { VisitModifierRule(io, rule); })) {
        NumberNewRules(HttpModifierRules, NextHttpModifierId);
    }
    ReadSection(*root, "TcpRedirector", TcpRedirectRules,
                [](auto& io, TcpRedirectRule& rule) { VisitTcpRedirectRule(io, rule); });

    if (const XMLElement* engine = root->FirstChildElement("HttpEngine")) {
        AttributeReader reader(*engine);
        VisitEngineOptions(reader, *this);
    }

    ReadSection(*root, "Highlighting", HighlightRules,
                [](auto& io, HighlightRule& rule) { VisitHighlightRule(io, rule); });

    if (const XMLElement* submitter = root->FirstChildElement("HttpSubmitter")) {
        AttributeReader reader(*submitter);
        VisitRequestTexts(reader, CurrentRequest, "GET");
        ReadSection(*root, "HttpSubmitter", SavedRequests,
                    [](auto& io, ComposerRequest& request) { VisitSavedRequest(io, request); });
    }
    return 1;
}

std::string RulesStore::ToXmlString() const {
    try {
        XMLDocument document;
        WriteXml(document);
        if (!document.FirstChildElement()) return {};
        std::string text;
        PrintIndented(document, text);
        return text;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

int RulesStore::LoadFromFile(const std::string& path, int check, std::string* problem) {
    auto fail = [problem](std::string text) {
        if (problem) *problem = std::move(text);
        return 0;
    };
    if (path.empty()) return fail("no file name");
    try {
        XMLDocument document;
        std::string openProblem;
        if (!velmora::formats::LoadXmlFile(document, path, openProblem)) return fail(std::move(openProblem));
        if (document.Error()) return fail(document.ErrorStr());
        if (ReadXml(document, check) != 1)
            return fail(document.FirstChildElement(kRootName)
                            ? "a section of the rules document is missing"
                            : std::string("the document has no \"") + kRootName + "\" root element");
        return 1;
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}

SettingsSendResult RulesStore::SendToEngine(uint32_t saveFlag) const {
    return SendToEngine(saveFlag, IPCControllerClient::Instance());
}

SettingsSendResult RulesStore::SendToEngine(uint32_t saveFlag, IPCControllerClient& client) const {
    const std::string xml = ToXmlString();
    SettingsSendResult result;
    result.xmlBytes = xml.size();
    // The engine keeps what a save-flag packet carries as its rules file: an
    // unreadable file found at start-up goes aside first, and while it cannot
    // the rules are only applied, not saved over it.
    if (saveFlag == 1 && !xml.empty() && !result.TooLarge() && !SetAsideDamagedRulesFile()) saveFlag = 0;
    result.handedOver = SendSettings(xml, saveFlag, client);
    return result;
}

bool ExportRulesFile(const std::string& path, const RulesStore& store) {
    if (path.empty()) return false;
    const std::string text = store.ToXmlString();
    if (text.empty()) return false;
    // The store keeps the composer's last request with its credential lines:
    // the file is the owner's alone, also when it replaces a wider one.
    return velmora::platform::WriteFileAtomically(path, text, nullptr, 0600, velmora::platform::FileModeRule::Always);
}

}  // namespace velmora::rules
