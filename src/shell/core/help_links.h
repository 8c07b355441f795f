#pragma once
// The main window's help and prompt commands: the help documents with their
// pages, the web pages, the answers to the missed-features, survey and
// presentation prompts, the certificate's installation from the ribbon and
// the certificate bar, and the update check on demand. Every page lies under
// the web base (widgets/core/web_base.h); the window carries the commands out
// through IHelpWindow.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "widgets/core/modal_seam.h"

namespace velmora::platform {
class Profile;
}

namespace velmora::ui {

// A help document that may be installed beside the program, and the page
// (path and query under the web base) that stands in for it.
struct HelpDocumentLink {
    int command;
    const char* document;
    const char* page;
};
std::span<const HelpDocumentLink> HelpDocumentLinks();

// A page opened in the browser.
struct WebPageLink {
    int command;
    const char* page;
};
std::span<const WebPageLink> WebPageLinks();

// The pages the prompts open.
inline constexpr const char* kSurveyPage = "/survey";
inline constexpr const char* kPresentationBookingPage = "/presentation";

// Integers in the profile's root section, written 1 once the prompt was
// answered; nothing reads them back.
inline constexpr const char* kAskMissedFeaturesValue = "AskMissedFeatures";
inline constexpr const char* kSurveyShownValue = "SurveyShown";

// The box after the feedback went out.
inline constexpr const char* kFeedbackThanksText =
    "Thank you for your feedback. It helps us decide what to build next.";

// What the commands need of the main window.
class IHelpWindow {
public:
    virtual ~IHelpWindow() = default;
    // The document from the program's folder, else `fallbackUrl` (nothing
    // when it is empty).
    virtual bool OpenHelpDocument(const std::string& document, const std::string& fallbackUrl) = 0;
    // The page under the web base; nothing while the web base is refused.
    virtual bool OpenWebPage(std::string_view pathAndQuery) = 0;
    // A box or one of the program's dialogs over the window.
    virtual ModalAnswer RunModal(const ModalRequest& request) = 0;
    virtual bool SendFeedback(std::string description, std::string email) = 0;
    // The shown message bar's window hidden as its close box hides it, then
    // the frame laid out and drawn again; false, and nothing done, without
    // a bar window.
    virtual bool HidePrompt() = 0;
    // IsAskedForChat set in the rules store, which is then published once
    // with save flag 1.
    virtual void MarkAskedForChat() = 0;
    virtual bool InstallCaCertificate() = 0;
    virtual void CheckForUpdates(bool force) = 0;
};

// The commands by id, carried out on `window`, the answers kept in `profile`.
std::map<int, std::function<void()>> HelpCommands(IHelpWindow& window, platform::Profile& profile);

}  // namespace velmora::ui
