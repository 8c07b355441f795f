// The composer's side buttons against a small test composer: the three menus
// answered through the popup-menu seam, the save and load popups over a real
// store and a link to a test engine, the name list drawn in both themes, and
// the settings dialog over the profile.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <tinyxml2.h>
#include <vector>

#include "gui_theme/theme_fixture.h"
#include "link/ipc_client.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "support/engine_host.h"
#include "support/gui/desktop_session.h"
#include "tools/composer_extras.h"
#include "tools/core/composer_templates.h"
#include "tools/core/saved_requests.h"
#include "tools/core/submit_settings.h"
#include "tools/http_submitter_settings_dlg.h"
#include "widgets/core/common_widget_palettes.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/core/user_agent.h"

using namespace velmora::tools;
using velmora::rules::ComposerRequest;
using velmora::rules::RulesStore;

namespace {

// Long enough for a loaded machine under the sanitizers; each wait ends as soon as its state holds.
constexpr std::chrono::seconds kExtrasWait{30};

// The composer as the extras see it: four texts, a status line, and the six
// buttons where the composer has them.
class TestComposer : public wxPanel, public IComposerHost {
public:
    // Fills its parent's client area from the origin. The buttons have fixed ids: three at the top
    // left, and save, load and options kept 50 pixels above the bottom edge, 80 pixels apart from
    // the right.
    explicit TestComposer(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxPoint(0, 0), parent->GetClientSize()) {
        samples = new wxButton(this, 1182, "Samples", wxPoint(10, 10));
        userAgent = new wxButton(this, 1179, "UA", wxPoint(110, 10));
        contentType = new wxButton(this, 1181, "CT", wxPoint(210, 10));
        const wxSize client = GetClientSize();
        save = new wxButton(this, 1185, "Save", wxPoint(client.x - 250, client.y - 50));
        load = new wxButton(this, 1186, "Load", wxPoint(client.x - 170, client.y - 50));
        options = new wxButton(this, 1189, "Options", wxPoint(client.x - 90, client.y - 50));
    }

    ComposerTexts GetComposerTexts() const override { return texts; }
    // Every call is counted, so a test can tell a choice that was applied from one that did
    // nothing, even when the texts end up unchanged.
    void SetComposerTexts(const ComposerTexts& given) override {
        texts = given;
        ++sets;
    }
    void SetComposerStatus(std::string_view text) override { status = std::string(text); }

    // Starting texts in the order method, URL, head, body. The host part of this URL is what the
    // save popup proposes as a name.
    ComposerTexts texts{"GET", "http://h.example:8080/x", "Accept: */*", ""};
    int sets = 0;
    std::string status;
    wxButton* samples;
    wxButton* userAgent;
    wxButton* contentType;
    wxButton* save;
    wxButton* load;
    wxButton* options;
};

// Sends the button's click event straight to its handlers, synchronously, without any mouse input
// or focus change.
void Press(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

class ComposerExtrasTest : public ThemeFixture {
protected:
    // `frame_` and `profile_` come from ThemeFixture. The test engine's endpoints are created
    // before the client starts, and the composer exists before the extras are built on it.
    void SetUp() override {
        ThemeFixture::SetUp();
        ASSERT_TRUE(engine_.CreateAll());
        ASSERT_TRUE(client_.Start());
        composer_ = new TestComposer(frame_);
        // Built in place in an optional so TearDown can destroy the extras before the theme
        // fixture takes the frame down.
        extras_.emplace(composer_, *composer_, profile_, store_, client_);
        ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return composer_->IsShownOnScreen(); }, kExtrasWait));
    }
    void TearDown() override {
        // The extras go first. Pending events are then run so deferred work and destroyed popups
        // are processed while the frame still exists; the client is stopped last.
        extras_.reset();
        testsupport::PumpPendingEvents();
        ThemeFixture::TearDown();
        client_.Stop();
    }

    // The saved requests of the next settings packet; nothing when none came.
    std::optional<std::vector<ComposerRequest>> TakePublished(int timeoutMs = 5000) {
        // Waits for the next packet on the settings channel and reads its saved requests. Any step
        // that fails gives nullopt, so comparing the result with the store catches both a missing
        // packet and a wrong one: no packet, a flag other than 1, bad XML, or ReadXml not
        // returning 1.
        const auto packet = engine_.ReadPacket(velmora::link::kSettingsChannelName, timeoutMs);
        if (!packet) return std::nullopt;
        std::string_view xml;
        uint32_t flag = 0;
        if (!velmora::rules::ParseSettingsPacket(packet->payload, xml, flag) || flag != 1) return std::nullopt;
        tinyxml2::XMLDocument document;
        if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
        RulesStore published;
        if (published.ReadXml(document, 1) != 1) return std::nullopt;
        return published.SavedRequests;
    }

    static wxRect Screen(const wxWindow* window) { return window->GetScreenRect(); }
    // The popup lies above the button, right edges together.
    static void ExpectAbove(const wxWindow* popup, const wxWindow* button) {
        const wxRect placed = Screen(popup);
        EXPECT_EQ(placed.GetRight(), Screen(button).GetRight());
        EXPECT_EQ(placed.GetBottom() + 1, Screen(button).GetTop());
    }

    void AddSaved(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            ComposerRequest request;
            request.Name = name;
            request.Method = "PUT";
            request.Url = std::string("http://") + name + ".example/";
            request.Headers = "X-Name: " + std::string(name);
            request.Content = name;
            store_.SavedRequests.push_back(request);
        }
    }

    testsupport::TestEngine engine_;
    IPCControllerClient client_;
    RulesStore store_;
    TestComposer* composer_ = nullptr;
    std::optional<CComposerExtras> extras_;
};

TEST_F(ComposerExtrasTest, MenusOpenBelowTheirButtonAndApplyTheChoiceOrNothing) {
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride answer(menus);
    const ComposerTexts start = composer_->texts;

    // Each menu is dismissed in turn; none of the three may touch the texts or call
    // SetComposerTexts.
    menus.Dismiss();
    extras_->ShowSamplesMenu(composer_->samples);
    menus.Dismiss();
    extras_->ShowUserAgentMenu(composer_->userAgent);
    menus.Dismiss();
    extras_->ShowContentTypeMenu(composer_->contentType);
    EXPECT_EQ(composer_->sets, 0);
    EXPECT_EQ(composer_->texts, start);

    // Item 4 of the content type menu is expected to add an application/xml Content-Type line
    // after the existing head, each line ending in CRLF.
    menus.Choose(4);
    extras_->ShowContentTypeMenu(composer_->contentType);
    ComposerTexts expected = start;
    expected.head = "Accept: */*\r\nContent-Type: application/xml\r\n";
    EXPECT_EQ(composer_->texts, expected);

    // A sample replaces all four texts with the sample request built for the current user agent;
    // this is the second call that sets texts.
    menus.Choose(kSampleHtml);
    extras_->ShowSamplesMenu(composer_->samples);
    EXPECT_EQ(composer_->texts, ComposerSampleRequest(kSampleHtml, GetUserAgent()));
    EXPECT_EQ(composer_->sets, 2);

    // One request per Show call, the dismissed ones included, in the order the menus were opened.
    ASSERT_EQ(menus.Requests().size(), 5u);
    const std::vector<wxButton*> buttons = {composer_->samples, composer_->userAgent, composer_->contentType,
                                            composer_->contentType, composer_->samples};
    // Each menu opens at its button's left edge, one pixel below its bottom, in the composer's
    // client coordinates, and is owned by the composer.
    for (size_t i = 0; i < buttons.size(); ++i) {
        const wxRect rect = buttons[i]->GetRect();  // in the composer's client area
        EXPECT_EQ(menus.Requests()[i].x, rect.x) << i;
        EXPECT_EQ(menus.Requests()[i].y, rect.GetBottom() + 1) << i;
        EXPECT_EQ(menus.Requests()[i].owner, composer_) << i;
    }
    EXPECT_EQ(menus.Requests()[1].items, ComposerUserAgentMenu());
    // Every scripted answer was used up; a menu that was never asked for would leave one
    // unanswered.
    EXPECT_EQ(menus.Unanswered(), 0u);
}

TEST_F(ComposerExtrasTest, SavePopupProposesTheHostSavesOnOkAndIsMadeAnewAtEveryPress) {
    extras_->ShowSavePopup(composer_->save);
    CHttpSubmitterSaveDlg* first = extras_->SavePopup();
    ASSERT_NE(first, nullptr);
    // A weak reference becomes null when the first popup is destroyed, which the test waits for
    // after the second Show.
    wxWeakRef<wxDialog> firstAlive(first);
    EXPECT_EQ(first->Name(), "h.example");
    EXPECT_TRUE(first->HasFlag(wxFRAME_NO_TASKBAR));
    EXPECT_FALSE(first->HasFlag(wxCAPTION));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return first->IsShownOnScreen(); }, kExtrasWait));
    ExpectAbove(first, composer_->save);
    // No window manager border: the popup's own line frames it on the screen.
    {
        // The border colour is the channel-wise mean of the background and foreground. For
        // example, a channel of 255 on the background and 0 in the text gives 127.
        const wxColour back = first->GetBackgroundColour(), text = first->GetForegroundColour();
        const wxColour line((back.Red() + text.Red()) / 2, (back.Green() + text.Green()) / 2,
                            (back.Blue() + text.Blue()) / 2);
        const wxRect rect = first->GetScreenRect();
        wxImage screen;
        // Reads the popup's area from the screen and compares its top-left and bottom-right pixels
        // with the border colour. It is polled because painting lands some time after showing.
        const auto framed = [&] {
            screen = testsupport::ScreenPixels(rect);
            if (!screen.IsOk()) return false;
            for (const wxPoint corner : {wxPoint(0, 0), wxPoint(rect.width - 1, rect.height - 1)})
                if (wxColour(screen.GetRed(corner.x, corner.y), screen.GetGreen(corner.x, corner.y),
                             screen.GetBlue(corner.x, corner.y)) != line)
                    return false;
            return true;
        };
        EXPECT_TRUE(testsupport::PumpEventsUntil(framed, kExtrasWait));
    }

    // Save again while it is open: a new popup with the name of the URL now.
    composer_->texts.url = "https://other.example/";
    extras_->ShowSavePopup(composer_->save);
    CHttpSubmitterSaveDlg* second = extras_->SavePopup();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Name(), "other.example");
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return firstAlive.get() == nullptr; }, kExtrasWait));

    // The texts change after the popup opened. The expected request is built from these later
    // texts, so saving reads them at OK time; the name is expected trimmed to "kept".
    composer_->texts.head = "Authorization: Basic dXNlcjpwdw==\r\nCookie: a=1";
    composer_->texts.body = "b=2";
    second->NameField()->ChangeValue(" kept ");
    Press(second->OkButton());
    // The work waits until the button's handler has returned.
    EXPECT_TRUE(store_.SavedRequests.empty());
    // The popup going away marks the end of the deferred save, after which the store and the
    // published packet are checked.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return extras_->SavePopup() == nullptr; }, kExtrasWait));
    ASSERT_EQ(store_.SavedRequests.size(), 1u);
    EXPECT_EQ(store_.SavedRequests[0], BuildComposerRequest(composer_->texts, "kept"));
    EXPECT_EQ(TakePublished(), store_.SavedRequests);
    // A successful save leaves the status line empty.
    EXPECT_EQ(composer_->status, "");
}

TEST_F(ComposerExtrasTest, SavePopupWithABlankNameOrALargeBodyKeepsNothing) {
    // A whitespace-only name is dropped without a status message. A body one byte over the limit
    // is dropped with the too-large message.
    const struct {
        const char* name;
        size_t bodyBytes;
        std::string_view status;
    } cases[] = {
        {"  ", 1, ""},
        {"big", kMaxRememberedBodyBytes + 1, kSavedRequestBodyTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The body is made of `bodyBytes` copies of 'x'.
        composer_->texts.body = std::string(c.bodyBytes, 'x');
        extras_->ShowSavePopup(composer_->save);
        ASSERT_NE(extras_->SavePopup(), nullptr);
        extras_->SavePopup()->NameField()->ChangeValue(c.name);
        Press(extras_->SavePopup()->OkButton());
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return extras_->SavePopup() == nullptr; }, kExtrasWait));
        EXPECT_EQ(composer_->status, c.status);
        EXPECT_TRUE(store_.SavedRequests.empty());
    }
    // Neither case may publish settings; 300 ms with no packet counts as none.
    EXPECT_FALSE(engine_.ReadPacket(velmora::link::kSettingsChannelName, 300));
}

TEST_F(ComposerExtrasTest, LoadPopupListsDeletesAndLoads) {
    AddSaved({"one", "two", "three"});
    extras_->ShowLoadPopup(composer_->load);
    CHttpSubmitterLoadDlg* popup = extras_->LoadPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return popup->IsShownOnScreen(); }, kExtrasWait));
    ExpectAbove(popup, composer_->load);
    EXPECT_EQ(popup->List()->Names(), (std::vector<std::string>{"one", "two", "three"}));
    // The popup opens with the first name selected.
    EXPECT_EQ(popup->List()->GetSelection(), 0);

    // Delete: the popup stays, without a selection.
    popup->List()->SetSelection(1);
    // Deletes "two", the entry at index 1.
    Press(popup->DeleteButton());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return store_.SavedRequests.size() == 2; }, kExtrasWait));
    EXPECT_EQ(popup->List()->Names(), (std::vector<std::string>{"one", "three"}));
    // After a delete nothing stays selected, so a second delete or an OK does nothing.
    EXPECT_EQ(popup->List()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(extras_->LoadPopup(), popup);
    EXPECT_EQ(TakePublished(), store_.SavedRequests);

    // Delete and load without a selection: nothing, but the load closes.
    Press(popup->DeleteButton());
    // Runs any deferred work before checking that the second delete removed nothing.
    testsupport::PumpPendingEvents();
    EXPECT_EQ(store_.SavedRequests.size(), 2u);
    // OK with no selection closes the popup but loads nothing and publishes nothing.
    Press(popup->OkButton());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return extras_->LoadPopup() == nullptr; }, kExtrasWait));
    EXPECT_EQ(composer_->sets, 0);
    EXPECT_FALSE(engine_.ReadPacket(velmora::link::kSettingsChannelName, 300));

    // Load the second: its texts with Content-Length recomputed.
    extras_->ShowLoadPopup(composer_->load);
    popup = extras_->LoadPopup();
    ASSERT_NE(popup, nullptr);
    // The list is now "one", "three", so index 1 is "three". Its head gains a Content-Length of 5,
    // the byte length of the body "three".
    popup->List()->SetSelection(1);
    Press(popup->OkButton());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return extras_->LoadPopup() == nullptr; }, kExtrasWait));
    EXPECT_EQ(composer_->texts,
              (ComposerTexts{"PUT", "http://three.example/", "X-Name: three\r\nContent-Length: 5\r\n", "three"}));

    // Deleting the last entries leaves an empty list in the open popup.
    extras_->ShowLoadPopup(composer_->load);
    popup = extras_->LoadPopup();
    ASSERT_NE(popup, nullptr);
    // Deleting index 0 twice leaves 1 and then 0 entries. Each delete must publish its own
    // settings packet, which TakePublished consumes before the next round.
    for (int round = 0; round < 2; ++round) {
        popup->List()->SetSelection(0);
        Press(popup->DeleteButton());
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return store_.SavedRequests.size() == size_t(1 - round); }, kExtrasWait));
        ASSERT_TRUE(TakePublished());
    }
    EXPECT_TRUE(popup->List()->Names().empty());
    EXPECT_EQ(popup->List()->GetItemCount(), 0u);
    EXPECT_EQ(extras_->LoadPopup(), popup);
}

TEST_F(ComposerExtrasTest, NameListIsDrawnInTheThemesColours) {
    AddSaved({"first", "second"});
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        extras_->ShowLoadPopup(composer_->load);
        CHttpSubmitterLoadDlg* popup = extras_->LoadPopup();
        ASSERT_NE(popup, nullptr);
        MyCheckListBox* list = popup->List();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return list->IsShownOnScreen(); }, kExtrasWait));
        const bool dark = theme == ThemeId::Dark;
        // In the dark theme the selected row colours are fixed. In the light theme they come from
        // the system highlight colours.
        const COLORREF selectedBack =
            dark ? MakeColorRef(0x33, 0x55, 0x77) : ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        const COLORREF selectedText =
            dark ? MakeColorRef(0xF0, 0xF0, 0xF0) : ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        EXPECT_EQ(list->RowBackColor(true), selectedBack);
        EXPECT_EQ(list->RowTextColor(true), selectedText);
        EXPECT_EQ(list->RowBackColor(false), ThemedDialogBackColor(theme));
        EXPECT_EQ(list->RowTextColor(false), ThemedDialogTextColor(theme));

        // An item's rectangle converted from the list's client coordinates to screen coordinates,
        // for reading pixels.
        const auto rowOnScreen = [&](size_t row) {
            wxRect rect = list->GetItemRect(row);
            rect.SetPosition(list->ClientToScreen(rect.GetPosition()));
            return rect;
        };
        // The part of a row from NameLeft to its right end, where the name is drawn.
        const auto nameArea = [&](size_t row) {
            wxRect rect = rowOnScreen(row);
            rect.x += list->NameLeft();
            rect.width -= list->NameLeft();
            return rect;
        };
        // Polls the screen until `area` shows `color`, up to kExtrasWait.
        const auto shows = [&](const wxRect& area, COLORREF color) {
            return testsupport::PumpEventsUntil(
                [&] {
                    return testsupport::AreaHasColor(testsupport::ScreenPixels(area), wxRect(area.GetSize()), color);
                },
                kExtrasWait);
        };
        // Row 0 is selected: its background right of the name, and its text.
        const wxRect row0 = rowOnScreen(0);
        // A single pixel 4 pixels in from the row's right edge, at its vertical middle, lies right
        // of the name and so shows the plain selected background.
        EXPECT_TRUE(shows(wxRect(row0.GetRight() - 4, row0.y + row0.height / 2, 1, 1), selectedBack));
        EXPECT_TRUE(shows(nameArea(0), selectedText));
        EXPECT_TRUE(shows(nameArea(1), ThemedDialogTextColor(theme)));
        // Disabling the list switches the unselected rows' text, both drawn and reported, to the
        // fixed disabled colour.
        list->Disable();
        list->Refresh();
        EXPECT_TRUE(shows(nameArea(1), MyCheckListBox::kDisabledText));
        EXPECT_EQ(list->RowTextColor(false), MyCheckListBox::kDisabledText);
        // Destroyed so the next theme opens a fresh popup. The wait lets the extras notice the
        // popup is gone.
        popup->Destroy();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return extras_->LoadPopup() == nullptr; }, kExtrasWait));
    }
}

class ComposerSettingsDialogTest : public ComposerExtrasTest {
protected:
    // Only the proxy mode is written; the other settings keep what the profile holds.
    void Store(int64_t mode) { profile_.WriteInt(kSubmitterSection, "ProxyMode", mode); }
    // Checks the radio and then sends the notification a user click would send. Setting the value
    // alone sends no event.
    static void Click(wxRadioButton* radio) {
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
        event.SetEventObject(radio);
        event.SetInt(1);
        radio->ProcessWindowEvent(event);
    }
    // Both helpers are needed, not one negated: a mix of enabled and disabled controls fails both.
    static bool FieldsEnabled(CHTTPSubmitterSettingsDlg& dialog) {
        return dialog.ServerField()->IsEnabled() && dialog.PortField()->IsEnabled() &&
               dialog.ServerLabel()->IsEnabled() && dialog.PortLabel()->IsEnabled();
    }
    static bool FieldsDisabled(CHTTPSubmitterSettingsDlg& dialog) {
        return !dialog.ServerField()->IsEnabled() && !dialog.PortField()->IsEnabled() &&
               !dialog.ServerLabel()->IsEnabled() && !dialog.PortLabel()->IsEnabled();
    }
};

TEST_F(ComposerSettingsDialogTest, ShowsTheStoredModeAndEnablesTheProxyFieldsOnlyForTheNamedProxy) {
    profile_.WriteString(kSubmitterSection, "ProxyServer", "p.example");
    profile_.WriteInt(kSubmitterSection, "Cookies", 1);
    // Mode 7 is out of range: no radio may be checked and the proxy fields stay disabled. Only
    // mode 2 enables them.
    for (int64_t mode : {0, 1, 2, 7}) {
        SCOPED_TRACE(mode);
        Store(mode);
        CHTTPSubmitterSettingsDlg dialog(frame_, profile_);
        for (int radio = 0; radio < 3; ++radio) EXPECT_EQ(dialog.ProxyRadio(radio)->GetValue(), radio == mode) << radio;
        EXPECT_EQ(dialog.ServerField()->GetValue(), "p.example");
        // No port is stored, so the port field shows 80. Redirect is checked without being stored,
        // and Cookies is checked because it was stored as 1.
        EXPECT_EQ(dialog.PortField()->GetValue(), "80");
        EXPECT_TRUE(dialog.RedirectBox()->GetValue());
        EXPECT_TRUE(dialog.CookiesBox()->GetValue());
        EXPECT_FALSE(dialog.AuthBox()->GetValue());
        EXPECT_TRUE(mode == 2 ? FieldsEnabled(dialog) : FieldsDisabled(dialog));
    }
}

// Made in one theme, then switched: every control takes the new theme's
// colours (the labels, radio buttons and check boxes the dialog's, the edit
// boxes the input colours, OK and Cancel the button palette).
TEST_F(ComposerSettingsDialogTest, EveryControlFollowsAChangeOfTheme) {
    // The dialog is built under the light theme and then switched to dark and back, so each pass
    // checks a real change.
    SetTheme(ThemeId::Light);
    CHTTPSubmitterSettingsDlg dialog(frame_, profile_);
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        // SetTheme alone is not relied on here; the dialog is told of the change before its
        // colours are read.
        dialog.OnThemeChanged();
        const wxColour text = ToWxColour(ThemedDialogTextColor(theme)), back = ToWxColour(ThemedDialogBackColor(theme));
        std::vector<wxWindow*> plain = {dialog.ServerLabel(), dialog.PortLabel(), dialog.RedirectBox(),
                                        dialog.CookiesBox(), dialog.AuthBox()};
        for (int mode = 0; mode < 3; ++mode) plain.push_back(dialog.ProxyRadio(mode));
        for (wxWindow* control : plain) {
            EXPECT_EQ(control->GetForegroundColour(), text) << control->GetLabel();
            EXPECT_EQ(control->GetBackgroundColour(), back) << control->GetLabel();
        }
        // The combo box colours for the theme are dereferenced without a check; both themes are
        // expected to have them.
        const ComboBoxColors input = *ComboBoxColorsFor(theme);
        for (wxWindow* box : {dialog.ServerField(), dialog.PortField()}) {
            EXPECT_EQ(box->GetForegroundColour(), ToWxColour(input.text));
            EXPECT_EQ(box->GetBackgroundColour(), ToWxColour(input.back));
        }
        for (CThemedButton* button : {dialog.OkButton(), dialog.CancelButton()})
            EXPECT_EQ(button->GetPalette().back, ThemedButtonPaletteFor(theme).back);
    }
}

TEST_F(ComposerSettingsDialogTest, ARadioClickStoresEveryFieldAndCancelKeepsThem) {
    Store(0);
    profile_.WriteString(kSubmitterSection, "ProxyServer", "old.example");
    int result = 0;
    // The runner replaces the plain modal run. It drives the controls first, then runs the dialog
    // modally.
    extras_->SetSettingsDialogRunner([&](CHTTPSubmitterSettingsDlg& dialog) {
        EXPECT_TRUE(FieldsDisabled(dialog));
        dialog.ServerField()->ChangeValue("user:pw@proxy.example");
        dialog.PortField()->ChangeValue("3128");
        dialog.AuthBox()->SetValue(true);
        // The radio click stores the server, port and auth entered before it. The server and port
        // typed after it are lost when the dialog is cancelled.
        Click(dialog.ProxyRadio(2));
        EXPECT_TRUE(FieldsEnabled(dialog));
        dialog.ServerField()->ChangeValue("later.example");
        dialog.PortField()->ChangeValue("1");
        // Cancel, once the dialog runs modally.
        dialog.CallAfter([&dialog] { Press(dialog.CancelButton()); });
        result = dialog.ShowModal();
        return result;
    });
    extras_->ShowSettingsDialog();
    EXPECT_EQ(result, wxID_CANCEL);
    // Only the fields set below differ from a default SubmitterSettings.
    SubmitterSettings expected;
    expected.proxyMode = 2;
    expected.proxyServer = "user:pw@proxy.example";
    expected.proxyPort = 3128;
    expected.auth = 1;
    EXPECT_EQ(ReadSubmitterSettings(profile_), expected);

    // OK with the server emptied and a port that is no number.
    extras_->SetSettingsDialogRunner([&](CHTTPSubmitterSettingsDlg& dialog) {
        // The dialog opens with what the radio click stored, so the proxy fields are enabled and
        // the server is filled in.
        EXPECT_TRUE(FieldsEnabled(dialog));
        EXPECT_EQ(dialog.ServerField()->GetValue(), "user:pw@proxy.example");
        dialog.ServerField()->ChangeValue("");
        dialog.PortField()->ChangeValue("eighty");
        dialog.RedirectBox()->SetValue(false);
        dialog.CallAfter([&dialog] { Press(dialog.OkButton()); });
        result = dialog.ShowModal();
        return result;
    });
    extras_->ShowSettingsDialog();
    EXPECT_EQ(result, wxID_OK);
    // A port that is no number is stored as 0, and the cleared redirect box as 0. The emptied
    // server is expected to leave the stored server as it was.
    expected.proxyPort = 0;
    expected.redirect = 0;
    EXPECT_EQ(ReadSubmitterSettings(profile_), expected);
}

// On a desktop with a window manager: focus and activation.
class ComposerExtrasDesktopTest : public ComposerSettingsDialogTest {
protected:
    // `wm_` provides the window manager these tests need. `sim_` produces real pointer input.
    testsupport::WindowManager wm_;
    wxUIActionSimulator sim_;

    // A click in the middle of `window`.
    void Click(wxWindow* window) {
        const wxPoint point = window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
        testsupport::MovePointerTo(sim_, point);
        sim_.MouseClick();
        testsupport::PumpPendingEvents();
    }
};

TEST_F(ComposerExtrasDesktopTest, PopupsGoWhenAnotherWindowIsActivated) {
    // Without a managing window manager, activation cannot be tested, and the test stops with its
    // failure text.
    ASSERT_TRUE(wm_.Managing()) << wm_.Failure();
    AddSaved({"one"});
    for (bool save : {true, false}) {
        SCOPED_TRACE(save);
        wxWindow* button = save ? composer_->save : composer_->load;
        // TestComposer binds no handlers to its buttons, so this binding lets a real click open
        // the popup.
        button->Bind(wxEVT_BUTTON, [this, save, button](wxCommandEvent&) {
            if (save) extras_->ShowSavePopup(button);
            else extras_->ShowLoadPopup(button);
        });
        // Clicks up to five times, waiting up to 4 seconds each, until the popup exists.
        for (int attempt = 0; attempt < 5 && !(save ? extras_->SavePopup() != nullptr : extras_->LoadPopup() != nullptr);
             ++attempt) {
            Click(button);
            testsupport::PumpEventsUntil([&] { return save ? extras_->SavePopup() != nullptr : extras_->LoadPopup() != nullptr; },
                                         std::chrono::seconds(4));
        }
        // The static_cast gives both branches of the conditional the common wxDialog type. The
        // weak reference turns null when the popup is destroyed.
        wxWeakRef<wxDialog> popup(save ? static_cast<wxDialog*>(extras_->SavePopup()) : extras_->LoadPopup());
        ASSERT_TRUE(popup);
        // The popup must be the active window before the click elsewhere takes activation away
        // from it.
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return popup && popup->IsActive(); }, kExtrasWait));
        ExpectAbove(popup.get(), button);
        // The window manager may still be busy with the new window: a click
        // that changed nothing is made again.
        for (int attempt = 0; attempt < 5 && popup; ++attempt) {
            Click(composer_);
            testsupport::PumpEventsUntil([&] { return !popup; }, std::chrono::seconds(4));
        }
        EXPECT_FALSE(popup);
        EXPECT_EQ(save ? static_cast<wxDialog*>(extras_->SavePopup()) : extras_->LoadPopup(), nullptr);
    }
    // Dismissing by activation saved nothing new and loaded nothing.
    EXPECT_EQ(store_.SavedRequests.size(), 1u);
    EXPECT_EQ(composer_->sets, 0);
}

TEST_F(ComposerExtrasDesktopTest, SettingsDialogOpensWithTheFocusOnTheCheckedRadio) {
    ASSERT_TRUE(wm_.Managing()) << wm_.Failure();
    // Mode 5 is out of range; the focus is then expected on the first radio.
    for (int64_t mode : {2, 1, 0, 5}) {
        SCOPED_TRACE(mode);
        Store(mode);
        wxWindow* focused = nullptr;
        wxWindow* expected = nullptr;
        extras_->SetSettingsDialogRunner([&](CHTTPSubmitterSettingsDlg& dialog) {
            expected = dialog.ProxyRadio(mode == 5 ? 0 : static_cast<int>(mode));
            // Runs once the modal loop is running. It waits for the focus to arrive, records the
            // focused window, then cancels.
            dialog.CallAfter([&] {
                testsupport::WaitForFocusIn(expected);
                focused = testsupport::FocusedWindow();
                Press(dialog.CancelButton());
            });
            return dialog.ShowModal();
        });
        extras_->ShowSettingsDialog();
        EXPECT_EQ(focused, expected);
    }
}

}  // namespace

// Under the dark theme the popups are framed as well: the line drawn along
// every edge stands out from the popup's dark background.
TEST_F(ComposerExtrasTest, UnderTheDarkThemeBothPopupsShowTheirBorder) {
    SetTheme(ThemeId::Dark);
    // Checks a shown popup under the dark theme. Its background is the dark dialog colour, and its
    // border, the mean of background and text, is visibly brighter than that background.
    const auto expectFramed = [](wxWindow* popup) {
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return popup->IsShownOnScreen(); }, kExtrasWait));
        const wxColour back = popup->GetBackgroundColour(), text = popup->GetForegroundColour();
        EXPECT_EQ(back, ToWxColour(ThemedDialogBackColor(ThemeId::Dark)));
        const wxColour line((back.Red() + text.Red()) / 2, (back.Green() + text.Green()) / 2,
                            (back.Blue() + text.Blue()) / 2);
        EXPECT_GT(line.GetLuminance() - back.GetLuminance(), 0.15) << "the line is seen against the background";
        const wxRect rect = popup->GetScreenRect();
        const int w = rect.width, h = rect.height;
        // Six border points: the top-left and bottom-right corners and the middle of each of the
        // four edges.
        const wxPoint edges[] = {{0, 0}, {w / 2, 0}, {w - 1, h / 2}, {w / 2, h - 1}, {0, h / 2}, {w - 1, h - 1}};
        std::string seen;
        const auto framed = [&] {
            const wxImage screen = testsupport::ScreenPixels(rect);
            if (!screen.IsOk()) return false;
            seen.clear();
            bool all = true;
            for (const wxPoint& at : edges) {
                const wxColour pixel(screen.GetRed(at.x, at.y), screen.GetGreen(at.x, at.y), screen.GetBlue(at.x, at.y));
                // The colours seen are kept as HTML strings for the failure message.
                seen += std::string(pixel.GetAsString(wxC2S_HTML_SYNTAX).utf8_str()) + " ";
                all = all && pixel == line;
            }
            return all;
        };
        EXPECT_TRUE(testsupport::PumpEventsUntil(framed, kExtrasWait))
            << "edges " << seen << "line " << line.GetAsString(wxC2S_HTML_SYNTAX);
    };
    extras_->ShowSavePopup(composer_->save);
    ASSERT_NE(extras_->SavePopup(), nullptr);
    expectFramed(extras_->SavePopup());
    // The save popup is destroyed, and its destruction processed, before the load popup is opened.
    extras_->SavePopup()->Destroy();
    testsupport::PumpPendingEvents();

    AddSaved({"first"});
    extras_->ShowLoadPopup(composer_->load);
    ASSERT_NE(extras_->LoadPopup(), nullptr);
    expectFramed(extras_->LoadPopup());
}
