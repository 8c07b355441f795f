/*
 * Builds the user-facing texts for a settings file set aside, a damaged rules file and rules too
 * large for one settings packet. Each joins the paths, problem text and sizes it is given into
 * fixed sentences, with newlines between them.
 */
#include "widgets/core/data_file_notices.h"

#include "rules/settings_packet.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::rules;

std::string ProfileSetAsideNotice(const std::string& path, const ProfileReadReport& report) {
    // Only tooLarge chooses the size wording; any other failure gets the "could not be read"
    // wording.
    std::string text = "Your settings file " + path +
                       (report.tooLarge ? " is larger than 16 MiB" : " could not be read") +
                       ", so Velmora starts with its default settings.";
    // An empty set-aside path means the move failed, so the text says no setting is saved this
    // run.
    if (!report.setAsidePath.empty())
        text += "\nThe old file was kept as " + report.setAsidePath + ".";
    else
        text += "\nThe old file could not be moved aside, so it stays as it is and no setting is saved this time.";
    return text;
}

std::string RulesFileDamagedNotice(const std::string& path, const std::string& problem, const std::string& copy) {
    std::string text = "The rules file " + path + " could not be read:\n" + problem +
                       "\nIts rules are not applied; the capture engine gets an empty rule set.\n";
    // An empty copy means nothing was saved anew; the text then describes the rename done at the
    // next save.
    if (copy.empty())
        text += "The file stays as it is until the rules are next saved; it is then renamed to " + path +
                ".damaged-<UTC time> first.";
    else
        text += "The rules were saved anew; the old file was kept as " + copy + ".";
    return text;
}

std::string RulesTooLargeNotice(size_t xmlBytes) {
    // The limit comes from kMaxSettingsXmlBytes, so the text follows that constant.
    return "The rules are too large to send to the capture engine: they take " + std::to_string(xmlBytes) +
           " bytes, and one settings packet holds at most " + std::to_string(kMaxSettingsXmlBytes) +
           " bytes.\nThe engine keeps the rules it had. Your rules stay as they are in Velmora; remove some "
           "to send them.";
}

}  // namespace velmora::ui
