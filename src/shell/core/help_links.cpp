/*
 * Maps the main window's help, web-page and prompt command ids to actions carried out on an
 * IHelpWindow. Two fixed tables pair a command either with a help document and its page or with a
 * page alone, and HelpCommands turns each entry into a closure. It then adds the prompt handlers,
 * which run modal boxes, send feedback, hide the message bar and record the answer in the profile.
 * The closures hold the window and profile by reference, so both must outlive the returned map.
 */
#include "shell/core/help_links.h"

#include "panes/core/main_ids.h"
#include "platform/profile.h"
#include "shell/core/online_services.h"
#include "widgets/core/web_base.h"

namespace velmora::ui {

namespace {

// Each page is a path and query relative to the web base. The fallback address handed to
// OpenHelpDocument is built from it by WebPageAddress.
constexpr HelpDocumentLink kHelpDocuments[] = {
    {cmd::HelpOverview, "overview.pdf",
     "/overview/overview.html?utm_source=app&utm_medium=help&utm_term=overview&utm_campaign=desktop"},
    {cmd::HelpGettingStarted, "gettingstarted.pdf",
     "/gettingstarted/gettingstarted.html?utm_source=app&utm_medium=help&utm_term=gettingstarted&utm_campaign=desktop"},
    {cmd::HelpFaq, "faq.pdf", "/faq/faq.html?utm_source=app&utm_medium=help&utm_term=faq&utm_campaign=desktop"},
    {cmd::HelpManual, "manual.pdf",
     "/manual/manual.html?utm_source=app&utm_medium=help&utm_term=manual&utm_campaign=desktop"},
    {cmd::HelpApi, "api.pdf", "/manual/velmora_api.html?utm_source=app&utm_medium=help&utm_term=api&utm_campaign=desktop"},
};

constexpr WebPageLink kWebPages[] = {
    {cmd::WebSite, "/download?utm_source=app&utm_medium=help&utm_term=website&utm_campaign=desktop"},
    {cmd::Support, "/support.html?utm_source=app&utm_medium=help&utm_term=support&utm_campaign=desktop"},
    {cmd::FeedbackPage, "/feedback.html?utm_source=app&utm_medium=help&utm_term=feedback&utm_campaign=desktop"},
    {cmd::Contact, "/contact.html?utm_source=app&utm_medium=contact&utm_campaign=desktop"},
};

void MissedFeatures(IHelpWindow& window, platform::Profile& profile) {
    ModalRequest form;
    form.kind = ModalKind::Dialog;
    form.text = kMissedFeaturesDialog;
    // Two empty texts preset the dialog's two fields; the answer's first text goes out as the
    // description and the second as the email.
    form.texts = {"", ""};
    const ModalAnswer answer = window.RunModal(form);
    // Any answer but IDOK returns before anything is sent or written, so the prompt stays shown
    // and the profile value stays unset.
    if (answer.result != IDOK) return;
    // A field the answer lacks reads as empty, so an answer with a single text sends an empty
    // email.
    const auto text = [&](size_t index) { return index < answer.texts.size() ? answer.texts[index] : std::string(); };
    window.SendFeedback(text(0), text(1));
    ModalRequest thanks;
    thanks.kind = ModalKind::StandardBox;
    thanks.text = kFeedbackThanksText;
    thanks.iconKind = MB_ICONINFORMATION;
    window.RunModal(thanks);
    window.HidePrompt();
    profile.WriteInt("", kAskMissedFeaturesValue, 1);
}

void PresentationOffer(IHelpWindow& window) {
    ModalRequest offer;
    offer.kind = ModalKind::Dialog;
    offer.text = kChatDialog;
    const int result = window.RunModal(offer).result;
    if (result != kChatAccepted && result != kChatDeclined) return;  // closed: unanswered
    // Both answers mark the offer as asked and hide the prompt; only acceptance opens the booking
    // page.
    if (result == kChatAccepted) window.OpenWebPage(kPresentationBookingPage);
    window.MarkAskedForChat();
    window.HidePrompt();
}

}  // namespace

std::span<const HelpDocumentLink> HelpDocumentLinks() { return kHelpDocuments; }
std::span<const WebPageLink> WebPageLinks() { return kWebPages; }

std::map<int, std::function<void()>> HelpCommands(IHelpWindow& window, platform::Profile& profile) {
    std::map<int, std::function<void()>> commands;
    // Each closure gets its own copy of the link, whose pointers refer to string literals, so it
    // stays usable after the loop.
    for (const HelpDocumentLink& link : kHelpDocuments)
        commands[link.command] = [&window, link] {
            // A refused web base leaves the document alone to be opened.
            window.OpenHelpDocument(link.document, WebPageAddress(link.page));
        };
    for (const WebPageLink& link : kWebPages) commands[link.command] = [&window, link] { window.OpenWebPage(link.page); };
    commands[cmd::MissedFeatures] = [&window, &profile] { MissedFeatures(window, profile); };
    // Writes the same answered value as a completed feedback, without showing the dialog or
    // sending anything.
    commands[cmd::DismissMissedFeatures] = [&window, &profile] {
        window.HidePrompt();
        profile.WriteInt("", kAskMissedFeaturesValue, 1);
    };
    commands[cmd::TakeSurvey] = [&window, &profile] {
        window.HidePrompt();
        window.OpenWebPage(kSurveyPage);
        profile.WriteInt("", kSurveyShownValue, 1);
    };
    commands[cmd::DismissSurvey] = [&window, &profile] {
        window.HidePrompt();
        profile.WriteInt("", kSurveyShownValue, 1);
    };
    commands[cmd::PresentationOffer] = [&window] { PresentationOffer(window); };
    // The ribbon command and the bar's button share one handler; the prompt is hidden whatever
    // InstallCaCertificate returns.
    for (int id : {cmd::InstallRootCertificate, cmd::InstallRootCertificateBar})
        commands[id] = [&window] {
            window.InstallCaCertificate();
            window.HidePrompt();
        };
    // Asks even when today's check ran.
    commands[cmd::CheckForUpdates] = [&window] { window.CheckForUpdates(true); };
    return commands;
}

}  // namespace velmora::ui
