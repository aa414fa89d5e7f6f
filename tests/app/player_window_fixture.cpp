#include "app/player_window_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/orvana_app.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"
#include "skin/skin_registry.h"
#include "support/fake_maps/fake_maps_page.h"
#include "skin/skin_tool.h"
#include "support/gui_test.h"
#include "support/temp_files.h"

using namespace std::chrono_literals;

namespace playertest {

const std::string& TemporaryHome()
{
    // Set once, before any window asks for the user's folders.
    static const std::unique_ptr<testsupport::TempFolder> home = [] {
        auto folder = std::make_unique<testsupport::TempFolder>("player-home");
        ::setenv("HOME", folder->Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder->Path() + "/.config").c_str(), 1);
        return folder;
    }();
    return home->Path();
}

bool PathExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

::testing::AssertionResult IsPngOfSize(const std::string& path, int w, int h)
{
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    if (!in.read(signature, sizeof signature))
        return ::testing::AssertionFailure() << path << " cannot be read";
    if (std::string(signature, 8) != std::string("\x89PNG\r\n\x1a\n", 8))
        return ::testing::AssertionFailure() << path << " is no PNG";
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG))
        return ::testing::AssertionFailure() << path << " does not decode";
    if (image.GetWidth() != w || image.GetHeight() != h)
        return ::testing::AssertionFailure()
               << path << " is " << image.GetWidth() << "x" << image.GetHeight() << ", not " << w << "x" << h;
    return ::testing::AssertionSuccess();
}

void PlayerWindowTest::SetUp()
{
    TemporaryHome();
    // The map window's web view under the test display, and maps and tile
    // servers that answer at once (refused) rather than ones out of reach.
    testsupport::PrepareWebViewEnvironment();
    if (!std::getenv("ORVANA_MAPS_SERVER"))
        ::setenv("ORVANA_MAPS_SERVER", "http://127.0.0.1:9", 1);
    if (!std::getenv("ORVANA_MAPS_TILE_SERVER"))
        ::setenv("ORVANA_MAPS_TILE_SERVER", "http://127.0.0.1:9/{z}/{x}/{y}.png", 1);
    wxSkinRegistry::Destroy();
    wxSkinTool::SetImagePrefix(ORVANA_BIN_DIR);
    hub_.programFolder = ORVANA_BIN_DIR;
    BeforeStart();
    StartWindowSet(hub_, StartRecording());
    player_ = hub_.playerWindow;
    ASSERT_NE(player_, nullptr);
    AfterStart();
    player_->GetEngine()->SetMessageHandler([this](const std::string& text, const std::string& caption) {
        messages_.push_back(caption + ": " + text);
    });
    player_->SetDialogs(
        [this](const std::string& text, const std::string& caption) {
            questions_.push_back(caption + ": " + text);
            return answer_;
        },
        [this](const std::string& text, const std::string& caption) { messages_.push_back(caption + ": " + text); });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return player_->IsShownOnScreen(); }, 5s));
    // The map's web view comes once the viewer is idle, or after the video's
    // first picture.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return hub_.mapWindow->GetWebView() != nullptr; }, 10s));
    testsupport::Pump(100ms);
    // Each test starts with an empty capture folder.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(player_->GetCaptureFolder(), error))
        std::filesystem::remove_all(entry.path(), error);
}

void PlayerWindowTest::TearDown()
{
    if (player_)
        player_->Destroy();
    testsupport::Pump(100ms);
    wxSkinRegistry::Destroy();
}

::testing::AssertionResult ClickablePoint(wxWindow* control, wxPoint* screen)
{
    if (!control->IsShownOnScreen())
        return ::testing::AssertionFailure() << control->GetName() << " " << control->GetId() << " is hidden";
    // The frame's place from the display itself: under a window manager
    // the toolkit's own note of it can stay at 0,0 after the manager has
    // placed the frame, while its controls' places come from the display.
    const wxWindow* top = wxGetTopLevelParent(control);
    const wxRect window(top->ClientToScreen(wxPoint(0, 0)), top->GetClientSize());
    const wxRect rect = control->GetScreenRect();
    // Scanned from the centre outwards, so a control that nothing covers is
    // clicked at its centre.
    const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
    wxWindow* cover = nullptr;
    for (int r = 0; r <= std::max(rect.width, rect.height); r += 2) {
        for (int dy = -r; dy <= r; dy += 2) {
            for (int dx = -r; dx <= r; dx += 2) {
                if (std::max(std::abs(dx), std::abs(dy)) != r)
                    continue;
                const wxPoint p = centre + wxPoint(dx, dy);
                if (!rect.Contains(p) || !window.Contains(p))
                    continue;
                wxWindow* at = wxFindWindowAtPoint(p);
                if (at == control) {
                    *screen = p;
                    return ::testing::AssertionSuccess();
                }
                cover = at;
            }
        }
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << control->GetName() << " " << control->GetId() << " at " << control->GetPosition().x << ","
            << control->GetPosition().y << " (" << rect.width << "x" << rect.height << ") cannot be clicked: ";
    if (!window.Intersects(rect))
        failure << "it lies outside the " << window.width << "x" << window.height << " window at " << window.x << ","
                << window.y << " (the control at " << rect.x << "," << rect.y << ")";
    else if (cover)
        failure << "window " << cover->GetName() << " " << cover->GetId() << " covers it";
    return failure;
}

void PlayerWindowTest::Click(wxWindow* control)
{
    wxPoint point;
    // Under a window manager a frame's place is known only once the manager
    // has told it where it put the frame: until then its controls may seem
    // to lie outside it. A loaded machine has taken more than 2 s for it.
    testsupport::PumpUntil([&] { return static_cast<bool>(ClickablePoint(control, &point)); }, 6s);
    ASSERT_TRUE(ClickablePoint(control, &point));
    mouse_.Click(point);
}

void PlayerWindowTest::OpenFixture(const std::string& name)
{
    player_->OpenRecording(testsupport::FixturePath(name), name);
}

bool PlayerWindowTest::WaitState(int state, std::chrono::milliseconds timeout)
{
    return testsupport::PumpUntil([&] { return Engine()->GetState() == state; }, timeout);
}

bool PlayerWindowTest::WaitPlayingPast(std::int64_t ms, std::chrono::milliseconds timeout)
{
    return testsupport::PumpUntil(
        [&] { return Engine()->GetState() == STATE_PLAYING && Engine()->GetTime() > ms; }, timeout);
}

int& PlayerWindowTest::CountEvents(const wxEventTypeTag<wxCommandEvent>& type)
{
    int& count = counts_[type];
    player_->Bind(type, [&count](wxCommandEvent& event) {
        ++count;
        event.Skip();
    });
    return count;
}

std::string PlayerWindowTest::PlaybackReport()
{
    return "state " + std::to_string(Engine()->GetState()) + ", time " + std::to_string(Engine()->GetTime()) +
           " ms of " + std::to_string(Engine()->GetLength()) + " ms";
}

std::string PlayerWindowTest::Label(wxWindow* control) const
{
    return control->GetLabel().utf8_string();
}

}  // namespace playertest
