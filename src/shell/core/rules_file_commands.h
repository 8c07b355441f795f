#pragma once
// The rules file commands of the main window, free of any toolkit: export the
// rules store to a file, import one in its place, and reset the rules to the
// ones the program starts with. The window side gives its boxes and file
// dialogs (through the modal seam), the publish of the store, the hit
// hand-over, the engine command and the layout reset through IRulesFileWindow.
#include <cstdint>
#include <string>

#include "widgets/core/modal_seam.h"

namespace velmora::rules {
class RulesStore;
}

namespace velmora::ui {

// An import file larger than this is refused before it is read.
inline constexpr uint64_t kMaxRulesImportBytes = 16u * 1024 * 1024;

// The proposed file name and the filters of the export and import dialogs.
inline constexpr const char* kRulesFileName = "CorvantisSettings.xml";
inline constexpr const char* kRulesFileWildcard = "Corvantis settings files (*.xml)|*.xml|All files (*.*)|*";

// The texts the commands show.
inline constexpr const char* kImportRulesQuestion =
    "Do you want to import settings? The rules in the file replace the existing filter, highlighting and "
    "modifier rules.";
inline constexpr const char* kImportRulesInvalid =
    "The selected settings file cannot be imported. Please select a valid settings export file.";
inline constexpr const char* kResetRulesQuestion =
    "Do you want to reset the settings? The filter, highlighting and modifier rules are reset to their defaults "
    "and the root certificate is installed again.";
inline constexpr const char* kRestartAfterRulesChange = "Please restart the program for the changes to take effect.";

// The engine command that installs the root certificate again.
inline constexpr int32_t kInstallCertificateCommand = 3;

// What an import takes from `source`, copied into `target` in this order:
// the HTTP filter list and its next Id, the auto-responder list and its next
// Id, the host redirects, the HTTP modifier list and its next Id, the TCP
// redirects, the highlighting list, the composer's current request, the
// saved requests, IsAskedForChat and EnableAnalytics.
void CopyImportedRules(const rules::RulesStore& source, rules::RulesStore& target);

// Every list emptied (the next Ids, the current request and IsAskedForChat
// stay), EnableAnalytics 1, and the default rules seeded.
void ResetRulesToDefaults(rules::RulesStore& store);

// Reads the import file at `path` into `fresh` with every section required.
// A path that is not a regular file (refused without waiting on a named pipe
// or a device), or one larger than kMaxRulesImportBytes,
// is refused before it is read. False with the reason in `problem` (the XML
// library's text names the line).
bool ReadRulesImportFile(const std::string& path, rules::RulesStore& fresh, std::string& problem);

// The window as the commands drive it.
class IRulesFileWindow {
public:
    virtual ~IRulesFileWindow() = default;
    // A box or file dialog through the modal seam (boxes over the main
    // window, the file dialogs without an owner).
    virtual ModalAnswer ShowModal(const ModalRequest& request) = 0;
    // The store published with save flag 1.
    virtual void PublishRules() = 0;
    // The auto-responder and modifier hits emptied and handed to their
    // lists' panes (the filter hits stay).
    virtual void EmptyResponderAndModifierHits() = 0;
    // The rule lists with a window read their lists again; every open rule
    // editor closes without saving.
    virtual void RefreshRulePanes() = 0;
    virtual void SendEngineCommand(int32_t code) = 0;
    virtual void ResetLayoutAndTheme() = 0;
};

class RulesFileCommands {
public:
    RulesFileCommands(rules::RulesStore& store, IRulesFileWindow& window) : store_(store), window_(window) {}

    // The save dialog, then the store written to the chosen file; a failure
    // shows an error box naming the path. Cancel writes nothing.
    void Export();
    // The question, the open dialog, then the file read into a fresh store
    // and copied over; a file that cannot be imported changes nothing and
    // says why.
    void Import();
    // The question, then the default rules, the certificate installed again
    // and the layout and theme reset.
    void Reset();

private:
    bool Ask(const std::string& question);
    void Tell(const std::string& text, unsigned icon);

    rules::RulesStore& store_;
    IRulesFileWindow& window_;
};

}  // namespace velmora::ui
