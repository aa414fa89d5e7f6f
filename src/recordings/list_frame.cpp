#include "recordings/list_frame.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "platform/platform.h"
#include "platform/platform_gui.h"
#include "recordings/file_scanner.h"
#include "recordings/list_rules.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_list_ctrl.h"
#include "skin/controls/skin_sliders.h"
#include "skin/controls/skin_static.h"
#include "skin/skin_registry.h"
#include "skin/skin_tool.h"

namespace {

enum : int {
    ID_OPEN = 250,
    ID_STEP_UP = 251,
    ID_STEP_DOWN = 252,
    ID_STEP_LEFT = 253,
    ID_STEP_RIGHT = 254,
    ID_VERTICAL = 420,
    ID_HORIZONTAL = 421,
};

const wxColour kList(52, 52, 52);

wxSkinListCell Cell(int width, const wxString& text, int column)
{
    wxSkinListCell cell;
    cell.width = width;
    cell.height = 32;
    cell.data = column;
    cell.font = wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString);
    cell.text = text;
    cell.background = kList;
    cell.textColour = wxColour(255, 255, 255);
    return cell;
}

recordings::Box BoxOf(wxWindow* window)
{
    const wxRect rect = window->GetRect();
    return {rect.x, rect.y, rect.width, rect.height};
}

void Place(wxWindow* window, const recordings::Box& box)
{
    window->SetSize(box.x, box.y, box.width, box.height);
}

}  // namespace

wxBEGIN_EVENT_TABLE(wxListFrame, wxSkinFrame)
    EVT_MOUSE_EVENTS(wxListFrame::OnMouse)
    EVT_SIZE(wxListFrame::OnSize)
    EVT_MOVE(wxListFrame::OnMove)
    EVT_LEFT_DOWN(wxListFrame::OnLeftDown)
    EVT_ACTIVATE(wxListFrame::OnActivate)
    EVT_BUTTON(ID_OPEN, wxListFrame::OnOpen)
    EVT_SLIDER(ID_VERTICAL, wxListFrame::OnVerticalSlider)
    EVT_BUTTON(ID_STEP_UP, wxListFrame::OnStepUp)
    EVT_BUTTON(ID_STEP_DOWN, wxListFrame::OnStepDown)
    EVT_SLIDER(ID_HORIZONTAL, wxListFrame::OnHorizontalSlider)
    EVT_BUTTON(ID_STEP_LEFT, wxListFrame::OnStepLeft)
    EVT_BUTTON(ID_STEP_RIGHT, wxListFrame::OnStepRight)
wxEND_EVENT_TABLE()

wxListFrame::wxListFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture,
                         const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxSkinFrame(parent, id, title, picture, pos, size, style, name)
{
    CloseLikeCloseBox();
}

wxListFrame::~wxListFrame() = default;

wxListFrame* wxListFrame::Build(OrvanaHub& hub)
{
    wxSkinRegistry* registry = wxSkinRegistry::Get();
    registry->LoadSkin(wxString::FromUTF8(hub.programFolder + "/skin/skin_list.xml"));

    auto* frame = new wxListFrame(hub.playerWindow ? hub.player->GetFrame() : nullptr, wxID_ANY, wxEmptyString,
                                  wxImage(), wxDefaultPosition, wxDefaultSize,
                                  wxCAPTION | wxNO_BORDER | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                                      wxFRAME_NO_TASKBAR,
                                  "ORVNA Q90 LIST      ");
    hub.listWindow = frame;

    const auto picture = [&](const char* path) {
        auto* image = new wxSkinImage(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                      "wxSkinCheckBox");
        image->SetNormalImage(wxSkinTool::LoadSkinImage(path));
        image->InvalidateBestSize();
        image->Disable();
        return image;
    };
    const auto list = [&] {
        auto* control = new wxSkinListCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                           wxNO_BORDER, "wxSkinCheckBox");
        control->SetBackgroundColour(kList);
        return control;
    };
    const auto button = [&](int id) {
        return new wxSkinButton(frame, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                "wxSkinButton");
    };
    hub.imgListTopbar = picture("/skin/list/list_main_bar.png");
    hub.imgListTitle = picture("/skin/list/viewer_list_top_title.png");
    hub.listHeader = list();
    hub.listHeader->Disable();
    hub.recordingsList = list();
    hub.btnSlnUp = button(ID_STEP_UP);
    hub.btnSlnDown = button(ID_STEP_DOWN);
    hub.btnSlnLeft = button(ID_STEP_LEFT);
    hub.btnSlnRight = button(ID_STEP_RIGHT);
    hub.slnFileList = new wxSkinVSlider(frame, ID_VERTICAL, 100, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                        "wxSkinGauge");
    hub.slnFileListHoriz = new wxSkinSlider(frame, ID_HORIZONTAL, 100, wxDefaultPosition, wxDefaultSize,
                                            wxNO_BORDER, "wxSkinGauge");
    hub.slnFileList->SetRange(1000);
    hub.slnFileListHoriz->SetRange(1000);
    hub.listCorner = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(1, 1), 0, "panel");
    hub.listCorner->SetBackgroundColour(*wxBLACK);
    hub.listCorner->Disable();
    // The captions are the list's own words; only their layout is ours.
    for (const char* caption : {"Ngày", "T.gian", "Video"})
        hub.listHeader->AppendColumn(Cell(105, wxString::FromUTF8(caption), 0));
    hub.recordingsList->SetColumnCount(3);
    hub.btnFileOpen = button(ID_OPEN);

    const std::pair<const char*, wxWindow*> registrations[] = {
        {"ListFrame", frame},
        {"btn_file_open", hub.btnFileOpen},
        {"btn_sln_up", hub.btnSlnUp},
        {"btn_sln_down", hub.btnSlnDown},
        {"btn_sln_left", hub.btnSlnLeft},
        {"btn_sln_right", hub.btnSlnRight},
        {"sln_file_list", hub.slnFileList},
        {"sln_file_list_horiz", hub.slnFileListHoriz},
        {"img_list_title", hub.imgListTitle},
        {"img_list_topbar", hub.imgListTopbar},
        {"img_list_title_listctrl", hub.listHeader},
        {"img_list_listctrl", hub.recordingsList},
    };
    for (const auto& [name, window] : registrations)
        registry->RegisterWindow(name, window);
    return frame;
}

void wxListFrame::Bind(OrvanaHub* hub)
{
    hub_ = hub;
    if (hub->player)
        hub->recordingsList->SetOwner(hub->player);
    Relayout();
}

// ---- the rows ----

void wxListFrame::ShowFolder(const std::string&)
{
    if (!hub_ || !hub_->player)
        return;
    wxSkinListCtrl* list = hub_->recordingsList;
    list->DeleteAll();
    const std::string& folder = hub_->player->GetFolder();
    const wxFileScanner& scanner = hub_->player->GetScanner();
    for (const char* name = scanner.GetFirstName(); name; name = scanner.GetNextName(name)) {
        std::time_t written = 0;
        // A file that cannot be opened ends the list there.
        if (!platform::FileWriteTime(folder + platform::kPathSeparator + name, &written))
            break;
        const recordings::RowTimes times = recordings::TimesForRow(name, platform::LocalTime(written));
        const wxSkinListCell row[] = {Cell(105, wxString::FromUTF8(times.date), 0),
                                      Cell(105, wxString::FromUTF8(times.time), 1),
                                      Cell(420, wxString::FromUTF8(name), 2)};
        list->AppendRow(3, row);
    }
    list->Refresh(false);
}

int wxListFrame::ListHeight() const
{
    return hub_->recordingsList->GetSize().y;
}

// ---- layout ----

void wxListFrame::Relayout()
{
    if (!hub_)
        return;
    const wxSize size = GetSize();
    recordings::ListLayoutInput in;
    in.width = size.x;
    in.height = size.y;
    in.header = BoxOf(hub_->listHeader);
    in.list = BoxOf(hub_->recordingsList);
    in.topBar = BoxOf(hub_->imgListTopbar);
    in.upWidth = hub_->btnSlnUp->GetSize().x;
    in.upHeight = hub_->btnSlnUp->GetSize().y;
    in.downHeight = hub_->btnSlnDown->GetSize().y;
    in.leftWidth = hub_->btnSlnLeft->GetSize().x;
    const recordings::ListLayout out = recordings::LayOutListWindow(in);
    Place(hub_->listHeader, out.header);
    Place(hub_->recordingsList, out.list);
    Place(hub_->imgListTopbar, out.topBar);
    hub_->btnSlnUp->Move(out.up.x, out.up.y);
    hub_->btnSlnDown->Move(out.down.x, out.down.y);
    hub_->btnSlnLeft->Move(out.left.x, out.left.y);
    hub_->btnSlnRight->Move(out.right.x, out.right.y);
    Place(hub_->slnFileList, out.vertical);
    Place(hub_->slnFileListHoriz, out.horizontal);
    Place(hub_->listCorner, out.corner);

    wxSkinListCtrl* list = hub_->recordingsList;
    const recordings::VerticalScroll scroll{list->GetRowCount(), list->GetRowPitch(0), ListHeight(), 0, 0};
    if (scroll.Fits()) {
        hub_->slnFileList->SetValue(0);
        list->SetTopRow(0);
    }
    if (hub_->player)
        hub_->player->RememberListOffset();
    if (list->GetRowWidth(0) > size.x)
        list->SetXOrigin(0);
    Refresh();
}

void wxListFrame::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // After the frame's own size handling has laid it out.
    CallAfter([this] { Relayout(); });
}

// ---- scrolling ----

void wxListFrame::ScrollFromSlider()
{
    if (!hub_)
        return;
    wxSkinListCtrl* list = hub_->recordingsList;
    wxSkinVSlider* slider = hub_->slnFileList;
    const recordings::VerticalScroll scroll{list->GetRowCount(), list->GetRowPitch(0), ListHeight(),
                                            slider->GetValue(), slider->GetRange()};
    if (scroll.Fits()) {
        slider->SetValue(0);
        slider->Refresh(false);
        list->SetAlignBottom(false);
        list->SetTopRow(0);
        return;
    }
    const int top = scroll.TopRow();
    list->SetAlignBottom(top != 0);
    list->SetTopRow(top);
    list->Refresh(false);
}

void wxListFrame::StepUp()
{
    StepVertically(false);
}

void wxListFrame::StepDown()
{
    StepVertically(true);
}

void wxListFrame::StepVertically(bool down)
{
    if (!hub_)
        return;
    wxSkinListCtrl* list = hub_->recordingsList;
    list->SetAlignBottom(down);
    const recordings::VerticalScroll scroll{list->GetRowCount(), list->GetRowPitch(0), ListHeight(),
                                            hub_->slnFileList->GetValue(), hub_->slnFileList->GetRange()};
    int value = 0;
    if (!(down ? scroll.StepDown(&value) : scroll.StepUp(&value)))
        return;
    hub_->slnFileList->SetValue(value);
    hub_->slnFileList->Refresh(false);
    ScrollFromSlider();
}

void wxListFrame::StepLeft()
{
    StepHorizontally(false);
}

void wxListFrame::StepRight()
{
    StepHorizontally(true);
}

void wxListFrame::StepHorizontally(bool right)
{
    if (!hub_)
        return;
    wxSkinListCtrl* list = hub_->recordingsList;
    const int rowWidth = list->GetRowWidth(0), width = GetSize().x;
    if (rowWidth <= width)
        return;
    const int origin = right ? recordings::StepRight(list->GetXOrigin(), rowWidth, width)
                             : recordings::StepLeft(list->GetXOrigin());
    hub_->slnFileListHoriz->SetValue(
        recordings::SliderFromOrigin(origin, rowWidth, width, hub_->slnFileListHoriz->GetRange()));
    hub_->slnFileListHoriz->Refresh(false);
    list->SetXOrigin(origin);
    list->Refresh(false);
}

void wxListFrame::OnVerticalSlider(wxCommandEvent&)
{
    ScrollFromSlider();
}

void wxListFrame::OnStepUp(wxCommandEvent&)
{
    StepUp();
}

void wxListFrame::OnStepDown(wxCommandEvent&)
{
    StepDown();
}

void wxListFrame::OnHorizontalSlider(wxCommandEvent&)
{
    if (!hub_)
        return;
    wxSkinListCtrl* list = hub_->recordingsList;
    const int rowWidth = list->GetRowWidth(0), width = GetSize().x;
    if (rowWidth <= width)
        return;
    list->SetXOrigin(recordings::OriginFromSlider(rowWidth, width, hub_->slnFileListHoriz->GetValue(),
                                                  hub_->slnFileListHoriz->GetRange()));
    list->Refresh(false);
}

void wxListFrame::OnStepLeft(wxCommandEvent&)
{
    StepLeft();
}

void wxListFrame::OnStepRight(wxCommandEvent&)
{
    StepRight();
}

// ---- the mouse, placement and docking ----

void wxListFrame::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!hub_)
        return;
    if (event.ButtonUp()) {
        DockTest();
    } else if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        if (event.GetWheelRotation() > 0)
            StepUp();
        else if (event.GetWheelRotation() < 0)
            StepDown();
    }
}

void wxListFrame::DockTest()
{
    if (hub_ && hub_->player)
        attached_ = hub_->DockBesidePlayer(this);
}

void wxListFrame::OnMove(wxMoveEvent& event)
{
    event.Skip();
    if (!hub_ || !hub_->player)
        return;
    if (!placed_) {
        placed_ = true;
        const wxPoint player = hub_->player->GetFrame()->GetScreenPosition();
        Move(player.x - GetSize().x + 8, player.y);
    }
    hub_->player->RememberListOffset();
}

void wxListFrame::OnLeftDown(wxMouseEvent& event)
{
    if (hub_)
        hub_->RaiseAll();
    event.Skip();
}

void wxListFrame::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive() && hub_ && !wxWindow::FindFocus()) {
        if (hub_->player)
            platform::RestackWindow(hub_->player->GetFrame());
        if (hub_->mapWindow)
            platform::RestackWindow(hub_->mapWindow->GetFrame());
    }
    event.Skip();
}

void wxListFrame::OnFrameMoving(wxPoint&, wxPoint&)
{
}

// ---- title-bar buttons ----

void wxListFrame::HideToButton()
{
    Hide();
    if (hub_ && hub_->btnListOff && hub_->btnListOff->IsShown()) {
        hub_->btnListOff->Hide();
        hub_->btnListOn->Show();
    }
}

void wxListFrame::OnCloseBox()
{
    HideToButton();
}

void wxListFrame::OnMinimizeBox()
{
    HideToButton();
}

void wxListFrame::OnMaximizeChanged(bool maximized)
{
    if (!hub_)
        return;
    const bool mapOn = hub_->btnMapOff && hub_->btnMapOff->IsShown();
    if (hub_->mapWindow && mapOn)
        hub_->mapWindow->GetFrame()->Show(!maximized);
    if (hub_->player)
        hub_->player->GetFrame()->Show(!maximized);
}

// ---- the open dialog ----

std::string wxListFrame::DefaultFolder()
{
    return recordings::FindCardFolder(platform::MountRoots(),
                                      [](const std::string& path) { return wxFileName::DirExists(path); });
}

void wxListFrame::OnOpen(wxCommandEvent&)
{
    if (!hub_)
        return;
    // Cameras write their names in capitals: the filter takes both.
    wxFileDialog dialog(this, "Open Video Files", wxString::FromUTF8(DefaultFolder()), wxEmptyString,
                        "Video files (*.mp4, *.ts)|*.[mM][pP]4;*.[tT][sS]", 0, wxDefaultPosition);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The chosen file's own folder: the dialog's directory is the one it
    // showed, which differs when a path was typed.
    const std::string path(dialog.GetPath().utf8_str());
    OpenChosen(platform::FolderOf(path), path, std::string(dialog.GetFilename().utf8_str()));
}

void wxListFrame::OpenChosen(const std::string& folder, const std::string& path, const std::string& name)
{
    if (!hub_ || !hub_->player)
        return;
    hub_->recordingsList->SetXOrigin(0);
    hub_->slnFileListHoriz->SetValue(0);
    hub_->player->SetFolder(folder);
    ShowFolder(folder);
    hub_->player->OpenRecording(path, name);
}
