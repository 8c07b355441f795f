/*
 * Carries out the main window's export, import and reset of the rules store, talking to the user
 * only through the window's modal seam. An import reads into a fresh store and copies over only
 * after the whole file loaded, so a bad file leaves the live store as it was. After an import or a
 * reset the window publishes the store, empties the responder and modifier hits and refreshes the
 * rule panes, in that order, and the user is told to restart.
 */
#include "shell/core/rules_file_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/regular_file.h"
#include "rules/default_rules.h"
#include "rules/rules_store.h"

namespace velmora::ui {

using rules::RulesStore;

// Only these members are taken from the file; anything else in `target` keeps its current value.
void CopyImportedRules(const RulesStore& source, RulesStore& target) {
    target.HttpFilterRules = source.HttpFilterRules;
    target.NextHttpFilterId = source.NextHttpFilterId;
    target.AutoResponderRules = source.AutoResponderRules;
    target.NextAutoResponderId = source.NextAutoResponderId;
    target.HostRedirectRules = source.HostRedirectRules;
    target.HttpModifierRules = source.HttpModifierRules;
    target.NextHttpModifierId = source.NextHttpModifierId;
    target.TcpRedirectRules = source.TcpRedirectRules;
    target.HighlightRules = source.HighlightRules;
    target.CurrentRequest = source.CurrentRequest;
    target.SavedRequests = source.SavedRequests;
    target.IsAskedForChat = source.IsAskedForChat;
    target.EnableAnalytics = source.EnableAnalytics;
}

void ResetRulesToDefaults(RulesStore& store) {
    // EnableAnalytics is set and the lists are emptied before seeding, so the defaults are not
    // added on top of old rules.
    store.EnableAnalytics = 1;
    store.HttpFilterRules.clear();
    store.AutoResponderRules.clear();
    store.HostRedirectRules.clear();
    store.HttpModifierRules.clear();
    store.TcpRedirectRules.clear();
    store.HighlightRules.clear();
    store.SavedRequests.clear();
    rules::SeedDefaultRules(store);
}

bool ReadRulesImportFile(const std::string& path, RulesStore& fresh, std::string& problem) {
    velmora::platform::FileOpenProblem refused;
    struct stat st{};
    // Opening also fills `st` from the same file, so the size checked is that of the file actually
    // opened.
    const int fd = velmora::platform::OpenRegularFileForReading(path, &refused, &st);
    if (fd < 0) {
        // A folder gets its own short message; any other refusal uses the opener's own text.
        problem = refused.error == EISDIR ? "it is a folder" : refused.Text();
        return false;
    }
    // The descriptor is only used for the type and size checks; LoadFromFile opens the path again.
    close(fd);
    // The limit is 16 * 1024 * 1024 = 16,777,216 bytes; a file of exactly that size is still read.
    if (static_cast<uint64_t>(st.st_size) > kMaxRulesImportBytes) {
        problem = "it is larger than 16 MiB";
        return false;
    }
    // The second argument 1 requires every section; only a result of exactly 1 counts as read.
    return fresh.LoadFromFile(path, 1, &problem) == 1;
}

bool RulesFileCommands::Ask(const std::string& question) {
    // Only IDOK counts as yes; closing the box answers no.
    return window_.ShowModal(ProgramBoxRequest(question, MB_ICONQUESTION, true)).result == IDOK;
}

void RulesFileCommands::Tell(const std::string& text, unsigned icon) { window_.ShowModal(ProgramBoxRequest(text, icon)); }

namespace {

ModalRequest RulesFileDialog(ModalKind kind, const char* title) {
    ModalRequest request;
    request.kind = kind;
    request.text = title;
    request.fileName = kRulesFileName;
    request.wildcard = kRulesFileWildcard;
    return request;
}

}  // namespace

void RulesFileCommands::Export() {
    const ModalAnswer answer = window_.ShowModal(RulesFileDialog(ModalKind::SaveFile, "Export Settings"));
    // Cancel, or an empty path, writes nothing and shows nothing.
    if (answer.result != IDOK || answer.path.empty()) return;
    if (rules::ExportRulesFile(answer.path, store_)) return;
    Tell("The settings could not be saved to\n" + answer.path, MB_ICONERROR);
}

void RulesFileCommands::Import() {
    if (!Ask(kImportRulesQuestion)) return;
    const ModalAnswer answer = window_.ShowModal(RulesFileDialog(ModalKind::OpenFile, "Import Settings"));
    if (answer.result != IDOK || answer.path.empty()) return;
    std::string problem;
    bool read = false;
    {
        RulesStore fresh;
        read = ReadRulesImportFile(answer.path, fresh, problem);
        if (read) CopyImportedRules(fresh, store_);
    }
    if (!read) {
        Tell(std::string(kImportRulesInvalid) + "\n\n" + answer.path + ": " + problem, MB_ICONERROR);
        return;
    }
    // Publishing comes first, so the panes refreshed afterwards read the imported lists.
    window_.PublishRules();
    window_.EmptyResponderAndModifierHits();
    window_.RefreshRulePanes();
    Tell(kRestartAfterRulesChange, MB_ICONINFORMATION);
}

void RulesFileCommands::Reset() {
    if (!Ask(kResetRulesQuestion)) return;
    ResetRulesToDefaults(store_);
    window_.PublishRules();
    window_.EmptyResponderAndModifierHits();
    window_.RefreshRulePanes();
    // Unlike an import, a reset also installs the certificate again and resets the layout and
    // theme before the restart notice.
    window_.SendEngineCommand(kInstallCertificateCommand);
    window_.ResetLayoutAndTheme();
    Tell(kRestartAfterRulesChange, MB_ICONINFORMATION);
}

}  // namespace velmora::ui
