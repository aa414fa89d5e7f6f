/*
 * Shows the recordings of the player's folder as rows of date, time and name, with marks for
 * drives and a status line of figures. Build makes the controls, and JoinWindowSet connects the
 * frame to the window set, through which it reaches the player; until then layout, scrolling and
 * opening return at once. ShowFolder refills the rows and the name-to-row map, and ShowDrives uses
 * that map to put figures and marks on them, so the rows must come first. Vertical scrolling is
 * driven by the slider's value, which the step buttons and the wheel change before the list
 * follows. Horizontal steps work the other way round, from the list's origin to the slider.
 */
#include "recordings/list_frame.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <wx/dcbuffer.h>

#include "drives/folder_drives.h"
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
#include "windows/window_set.h"

namespace {

// Build gives these ids to the controls and the event table routes by them, so a control reacts
// only if both places use the same one.
enum : int {
    ID_OPEN = 250,
    ID_STEP_UP = 251,
    ID_STEP_DOWN = 252,
    ID_STEP_LEFT = 253,
    ID_STEP_RIGHT = 254,
    ID_VERTICAL = 420,
    ID_HORIZONTAL = 421,
};

// Shared by the list controls and their cells, so the area without rows looks like the rows.
const wxColour kList(52, 52, 52);
// The palette's field, caption ink and accents.
const wxColour kStatus(49, 48, 49);
const wxColour kStatusInk(194, 193, 194);
const wxColour kAccent(138, 255, 51);
// Drives alternate their stripes; each drive after the first starts under
// a rule.
const wxColour kDriveStripes[2] = {wxColour(95, 179, 36), wxColour(156, 155, 156)};
const wxColour kDriveRule(138, 255, 51);
constexpr int kStatusHeight = 18;
// The badge of a recording the camera never finished.
const wxColour kCutTag(245, 166, 35);

// The column number travels in the cell's data; height, font and colours are the same for header
// captions and recording rows.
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

// GetRect is relative to the parent, and so is the SetSize in Place: a box read here can be worked
// on and put back without conversion.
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

wxBEGIN_EVENT_TABLE(wxListFrame, wxAttachedFrame)
    EVT_MOUSE_EVENTS(wxListFrame::OnMouse)
    EVT_SIZE(wxListFrame::OnSize)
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
    : wxAttachedFrame(windows::Attached::List, parent, id, title, picture, pos, size, style, name)
{
}

wxListFrame::~wxListFrame() = default;

// The controls are children of the frame, so wxWidgets destroys them with it and the pointers in
// controls_ own nothing. The frame is not usable for scrolling or opening until JoinWindowSet has
// been called.
wxListFrame* wxListFrame::Build(const std::string& programFolder, wxWindow* parent)
{
    LoadSkinOf(programFolder, "skin_list.xml");
    auto* frame = new wxListFrame(parent, wxID_ANY, wxEmptyString, wxImage(), wxDefaultPosition, wxDefaultSize, kStyle,
                         "ORVNA Q90 LIST      ");
    ListControls& c = frame->controls_;

    const auto picture = [&](const char* path) {
        auto* image = new wxSkinImage(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                      "wxSkinCheckBox");
        image->SetNormalImage(wxSkinTool::LoadSkinImage(path));
        image->InvalidateBestSize();
        // Disabled, since a picture is decoration and takes no input of its own.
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
    c.imgListTopbar = picture("/skin/list/list_main_bar.png");
    c.imgListTitle = picture("/skin/list/viewer_list_top_title.png");
    // The header is a list control of its own that gets columns but no rows, so it stays in place
    // while the recordings scroll beneath it.
    c.listHeader = list();
    c.listHeader->Disable();
    c.recordingsList = list();
    c.btnSlnUp = button(ID_STEP_UP);
    c.btnSlnDown = button(ID_STEP_DOWN);
    c.btnSlnLeft = button(ID_STEP_LEFT);
    c.btnSlnRight = button(ID_STEP_RIGHT);
    c.slnFileList = new wxSkinVSlider(frame, ID_VERTICAL, 100, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                        "wxSkinGauge");
    c.slnFileListHoriz = new wxSkinSlider(frame, ID_HORIZONTAL, 100, wxDefaultPosition, wxDefaultSize,
                                            wxNO_BORDER, "wxSkinGauge");
    // Slider positions are shares of this range, not rows or pixels; the handlers pass the range
    // along with the value for conversion. Rows and window can therefore change size without the
    // range being set again.
    c.slnFileList->SetRange(1000);
    c.slnFileListHoriz->SetRange(1000);
    // The size of 1 by 1 is only a start: Relayout gives the corner its box.
    c.listCorner = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(1, 1), 0, "panel");
    c.listCorner->SetBackgroundColour(*wxBLACK);
    c.listCorner->Disable();
    // The captions are the list's own words; only their layout is ours.
    for (const char* caption : {"Ngày", "T.gian", "Video"})
        c.listHeader->AppendColumn(Cell(105, wxString::FromUTF8(caption), 0));
    // Must match the three cells that ShowFolder puts into each row.
    c.recordingsList->SetColumnCount(3);
    c.btnFileOpen = button(ID_OPEN);
    c.status = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxNO_BORDER, "status");
    // wxAutoBufferedPaintDC needs this style: PaintStatus paints the whole background itself, and
    // erasing it beforehand would flicker.
    c.status->SetBackgroundStyle(wxBG_STYLE_PAINT);
    c.status->Bind(wxEVT_PAINT, [frame](wxPaintEvent&) { frame->PaintStatus(); });
    // Clicks on it reach the frame as on the rest of the tool bar.
    c.status->Disable();
    // Mouse events do not propagate from a child window to its parent, so the frame's own event
    // table would not see motion over the rows. Leaving goes to the same handler, which tells the
    // two apart by event type.
    c.recordingsList->Bind(wxEVT_MOTION, &wxListFrame::OnRowsMotion, frame);
    c.recordingsList->Bind(wxEVT_LEAVE_WINDOW, &wxListFrame::OnRowsMotion, frame);

    // The status line and the corner have no name here; Relayout places them. The open button and
    // the title picture are the reverse case: Relayout does not move them, it only reads the
    // button's box.
    const std::pair<const char*, wxWindow*> registrations[] = {
        {"ListFrame", frame},
        {"btn_file_open", c.btnFileOpen},
        {"btn_sln_up", c.btnSlnUp},
        {"btn_sln_down", c.btnSlnDown},
        {"btn_sln_left", c.btnSlnLeft},
        {"btn_sln_right", c.btnSlnRight},
        {"sln_file_list", c.slnFileList},
        {"sln_file_list_horiz", c.slnFileListHoriz},
        {"img_list_title", c.imgListTitle},
        {"img_list_topbar", c.imgListTopbar},
        {"img_list_title_listctrl", c.listHeader},
        {"img_list_listctrl", c.recordingsList},
    };
    for (const auto& [name, window] : registrations)
        wxSkinRegistry::Get()->RegisterWindow(name, window);
    return frame;
}

// The player should already be in the set, since the rows get their owner only here. Relayout
// comes last because it does nothing while Set() is null.
void wxListFrame::JoinWindowSet(WindowSet& set)
{
    set.SetList(this);
    JoinSet(&set);
    if (set.Player())
        controls_.recordingsList->SetOwner(set.Player());
    Relayout();
}

// ---- the rows ----

void wxListFrame::ShowFolder(const std::string&)
{
    // The argument is not used: folder and names both come from the player, so the player must
    // have been given the folder before this is called.
    PlayerLink* player = Set() ? Set()->Player() : nullptr;
    if (!player)
        return;
    wxSkinListCtrl* list = controls_.recordingsList;
    list->DeleteAll();
    rowOfName_.clear();
    // The old number would now point at a different recording; the next mouse motion sets it
    // again.
    pointerRow_ = -1;
    const std::string& folder = player->GetFolder();
    const FileScanner& scanner = player->GetScanner();
    for (const char* name = scanner.GetFirstName(); name; name = scanner.GetNextName(name)) {
        platform::FileFacts facts;
        const platform::FileKind kind = platform::ProbeFile(folder + platform::kPathSeparator + name, &facts);
        // Something that became a FIFO, socket, device or folder since the
        // scan is no recording; a file that cannot be opened ends the list
        // there.
        if (kind == platform::FileKind::NotRegular)
            continue;
        if (kind != platform::FileKind::Regular)
            break;
        const recordings::RowTimes times = recordings::TimesForRow(name, platform::LocalTime(facts.written));
        wxSkinListCell row[] = {Cell(105, wxString::FromUTF8(times.date), 0),
                                Cell(105, wxString::FromUTF8(times.time), 1),
                                Cell(420, wxString::FromUTF8(platform::FileNameForDisplay(name)), 2)};
        // A name that is not valid UTF-8 shows replacement characters; a
        // double click still opens the file by its own name.
        row[2].key = name;
        // The row number is taken from the list and not from the scanner, because skipped files
        // shift it: if the second of three names has become a folder, the third name gets row 1,
        // not 2.
        if (list->AppendRow(3, row) > 0)
            rowOfName_[name] = list->GetRowCount() - 1;
    }
    // Set before ShowDrives, which ignores drives whose folder is not the shown one.
    shownFolder_ = folder;
    if (const drives::FolderDrives* drives = player->GetDrives())
        ShowDrives(*drives);
    else {
        // One empty entry per row keeps the figures indexed like the list.
        rowFigures_.assign(list->GetRowCount(), recordings::RowFigures());
        UpdateStatus();
    }
    list->Refresh(false);
}

void wxListFrame::ShowDrives(const drives::FolderDrives& drives)
{
    // Another folder's, before or after the rows are refilled for it.
    if (drives.Folder() != shownFolder_)
        return;
    wxSkinListCtrl* list = controls_.recordingsList;
    const int rows = list->GetRowCount();
    const int driveCount = static_cast<int>(drives.Drives().size());
    // Starts from empty figures, so a row whose recording is not among these drives does not keep
    // old ones.
    rowFigures_.assign(rows, recordings::RowFigures());
    const auto& recordings = drives.Recordings();
    // The position matters as well as the element: HasArrived and DriveOf are asked by the same
    // index.
    for (int i = 0; i < static_cast<int>(recordings.size()); ++i) {
        const auto found = rowOfName_.find(recordings[i].name);
        // A recording may have no row, because ShowFolder skipped it or ended the list before it.
        // The second test keeps the index inside rowFigures_.
        if (found == rowOfName_.end() || found->second >= rows)
            continue;
        recordings::RowFigures& row = rowFigures_[found->second];
        const drives::Figures& figures = recordings[i].track.figures;
        row.arrived = drives.HasArrived(i);
        row.read = recordings[i].read;
        row.fixes = figures.fixes;
        row.distanceM = figures.distanceM;
        row.durationS = figures.durationS;
        row.maxKmh = figures.maxKmh;
        row.drive = drives.DriveOf(i);
        row.drives = driveCount;
        row.cut = recordings[i].cut;
    }
    std::vector<wxSkinListRowMark> marks(rows);
    for (int r = 0; r < rows; ++r) {
        // Stands before the drive test below, so the tag also shows when there is a single drive
        // or the row belongs to none.
        if (rowFigures_[r].cut) {
            marks[r].tag = "cut";
            marks[r].tagColour = kCutTag;
        }
        const int drive = rowFigures_[r].drive;
        // With one drive there is nothing to tell apart, so neither stripes nor rules are drawn.
        if (driveCount <= 1 || drive < 0)
            continue;
        marks[r].stripe = kDriveStripes[drive % 2];
        // Compares with the row above, so rows of drives 0, 0, 1, 1 get one rule, on the third.
        // The first row has nothing above it and gets none.
        if (r > 0 && drive != rowFigures_[r - 1].drive)
            marks[r].rule = kDriveRule;
    }
    list->SetRowMarks(std::move(marks));
    int read = 0;
    // Counts recordings, not rows, so one without a row is included.
    for (const auto& recording : recordings)
        read += recording.read ? 1 : 0;
    double distanceM = 0, durationS = 0;
    // The folder's distance and duration are summed over the drives, not over the rows' own
    // figures.
    for (const drives::Drive& drive : drives.Drives()) {
        distanceM += drive.figures.distanceM;
        durationS += drive.figures.durationS;
    }
    folderFigures_ = recordings::FolderFiguresText(driveCount, read, distanceM, durationS);
    statusProgress_ = recordings::ProgressText(drives.Arrived(), drives.Total(), drives.Done());
    list->Refresh(false);
    // Comes after the figures and both texts are replaced, since the status line is chosen from
    // them.
    UpdateStatus();
}

// Any row outside the figures, such as -1 for none, answers empty figures instead of failing.
recordings::RowFigures wxListFrame::FiguresOfRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(rowFigures_.size()))
        return recordings::RowFigures();
    return rowFigures_[row];
}

void wxListFrame::UpdateStatus()
{
    // The row under the pointer wins over the selected one. With pointerRow_ -1 and row 4
    // selected, the line shows row 4; with neither, or a row that has no figures, it shows the
    // folder's totals.
    const int row = pointerRow_ >= 0 ? pointerRow_ : controls_.recordingsList->GetSelection();
    statusFigures_ = row >= 0 && row < static_cast<int>(rowFigures_.size())
                         ? recordings::RowFiguresText(rowFigures_[row])
                         : folderFigures_;
    if (controls_.status)
        controls_.status->Refresh(false);
}

void wxListFrame::PaintStatus()
{
    wxWindow* footer = controls_.status;
    wxAutoBufferedPaintDC dc(footer);
    dc.SetBackground(wxBrush(kStatus));
    dc.Clear();
    dc.SetFont(wxFont(9, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    const wxSize size = footer->GetClientSize();
    const wxString progress = wxString::FromUTF8(statusProgress_);
    const wxSize progressSize = progress.empty() ? wxSize(0, 0) : dc.GetTextExtent(progress);
    // The progress text is measured first because it limits the figures. In a footer 400 wide, a
    // progress text of 60 starts at 400 - 6 - 60 = 334 and the figures are clipped at 326, so a
    // long text never runs into it.
    const int right = size.x - 6 - progressSize.x;
    if (!progress.empty()) {
        dc.SetTextForeground(kAccent);
        dc.DrawText(progress, right, (size.y - progressSize.y) / 2);
    }
    dc.SetTextForeground(kStatusInk);
    const wxString figures = wxString::FromUTF8(statusFigures_);
    // The lower bound of 0 covers a footer narrower than the progress text, where the width would
    // be negative.
    dc.SetClippingRegion(0, 0, std::max(0, right - 8), size.y);
    dc.DrawText(figures, 6, (size.y - dc.GetTextExtent(figures).y) / 2);
    dc.DestroyClippingRegion();
}

void wxListFrame::OnRowsMotion(wxMouseEvent& event)
{
    // Lets the list go on with its own handling of the event.
    event.Skip();
    // Leaving the list counts as pointing at no row, which brings back the selected row's figures
    // or the folder's.
    const int row = event.GetEventType() == wxEVT_LEAVE_WINDOW
                        ? -1
                        : controls_.recordingsList->RowAt(event.GetX(), event.GetY());
    // Motion events come in quick succession; only a change of row is worth a repaint.
    if (row == pointerRow_)
        return;
    pointerRow_ = row;
    UpdateStatus();
}

void wxListFrame::HighlightRecording(const std::string& name)
{
    wxSkinListCtrl* list = controls_.recordingsList;
    // The search compares shown text in column 2, so the name goes through the same conversion as
    // in ShowFolder. The raw bytes of a name that is not valid UTF-8 would not match.
    list->SetSelection(list->FindRow(2, wxString::FromUTF8(platform::FileNameForDisplay(name))));
    UpdateStatus();
}

int wxListFrame::ListHeight() const
{
    return controls_.recordingsList->GetSize().y;
}

// ---- layout ----

void wxListFrame::Relayout()
{
    if (!Set())
        return;
    const wxSize size = GetSize();
    // The layout is worked out from the controls' present boxes and sizes. The step buttons are
    // only moved afterwards and keep their size, while the lists, bars and sliders may be resized.
    recordings::ListLayoutInput in;
    in.width = size.x;
    in.height = size.y;
    in.header = BoxOf(controls_.listHeader);
    in.list = BoxOf(controls_.recordingsList);
    in.topBar = BoxOf(controls_.imgListTopbar);
    in.upWidth = controls_.btnSlnUp->GetSize().x;
    in.upHeight = controls_.btnSlnUp->GetSize().y;
    in.downHeight = controls_.btnSlnDown->GetSize().y;
    in.leftWidth = controls_.btnSlnLeft->GetSize().x;
    const recordings::ListLayout out = recordings::LayOutListWindow(in);
    Place(controls_.listHeader, out.header);
    Place(controls_.recordingsList, out.list);
    Place(controls_.imgListTopbar, out.topBar);
    controls_.btnSlnUp->Move(out.up.x, out.up.y);
    controls_.btnSlnDown->Move(out.down.x, out.down.y);
    controls_.btnSlnLeft->Move(out.left.x, out.left.y);
    controls_.btnSlnRight->Move(out.right.x, out.right.y);
    Place(controls_.slnFileList, out.vertical);
    Place(controls_.slnFileListHoriz, out.horizontal);
    Place(controls_.listCorner, out.corner);
    Place(controls_.status, recordings::StatusLineBox(out.topBar, BoxOf(controls_.btnFileOpen), kStatusHeight));

    wxSkinListCtrl* list = controls_.recordingsList;
    // Built after the list has its new box, because ListHeight reads it from the control. Slider
    // value and range are given as 0, since this object is only asked whether the rows fit.
    const recordings::VerticalScroll scroll{list->GetRowCount(), list->GetRowPitch(0), ListHeight(), 0, 0};
    // Once a larger window holds all rows, a list left scrolled down would hide the first ones, so
    // list and slider both go back to the start.
    if (scroll.Fits()) {
        controls_.slnFileList->SetValue(0);
        list->SetTopRow(0);
    }
    Set()->RememberOffset(Which());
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
    if (!Set())
        return;
    wxSkinListCtrl* list = controls_.recordingsList;
    wxSkinVSlider* slider = controls_.slnFileList;
    const recordings::VerticalScroll scroll{list->GetRowCount(), list->GetRowPitch(0), ListHeight(),
                                            slider->GetValue(), slider->GetRange()};
    // With all rows in view there is nowhere to scroll, so a slider that was dragged is put back
    // to 0.
    if (scroll.Fits()) {
        slider->SetValue(0);
        slider->Refresh(false);
        list->SetAlignBottom(false);
        list->SetTopRow(0);
        return;
    }
    const int top = scroll.TopRow();
    // Bottom alignment is off at row 0 and on at every other top row. This also replaces what
    // StepVertically set just before.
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
    if (!Set())
        return;
    wxSkinListCtrl* list = controls_.recordingsList;
    // Set before the step is tried, so it holds even when the step is refused. After a successful
    // step ScrollFromSlider decides it again: stepping up from row 5 to row 4 turns it off here
    // and on again there.
    list->SetAlignBottom(down);
    const recordings::VerticalScroll scroll{list->GetRowCount(), list->GetRowPitch(0), ListHeight(),
                                            controls_.slnFileList->GetValue(), controls_.slnFileList->GetRange()};
    int value = 0;
    if (!(down ? scroll.StepDown(&value) : scroll.StepUp(&value)))
        return;
    // The new value has to be in the slider before ScrollFromSlider runs, because that reads it
    // back to find the top row.
    controls_.slnFileList->SetValue(value);
    controls_.slnFileList->Refresh(false);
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
    if (!Set())
        return;
    wxSkinListCtrl* list = controls_.recordingsList;
    const int rowWidth = list->GetRowWidth(0), width = GetSize().x;
    // A row that fits leaves no distance to scroll or to convert. The three cells are 630 wide
    // together, so a window of 500 leaves about 130 out of view.
    if (rowWidth <= width)
        return;
    const int origin = right ? recordings::StepRight(list->GetXOrigin(), rowWidth, width)
                             : recordings::StepLeft(list->GetXOrigin());
    // The slider is set from the new origin, so a following drag starts where the step ended.
    controls_.slnFileListHoriz->SetValue(
        recordings::SliderFromOrigin(origin, rowWidth, width, controls_.slnFileListHoriz->GetRange()));
    controls_.slnFileListHoriz->Refresh(false);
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
    if (!Set())
        return;
    wxSkinListCtrl* list = controls_.recordingsList;
    const int rowWidth = list->GetRowWidth(0), width = GetSize().x;
    if (rowWidth <= width)
        return;
    // The reverse of StepHorizontally: the user has moved the slider already, so only the list has
    // to follow.
    list->SetXOrigin(recordings::OriginFromSlider(rowWidth, width, controls_.slnFileListHoriz->GetValue(),
                                                  controls_.slnFileListHoriz->GetRange()));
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

// ---- the wheel ----

void wxListFrame::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    // The event table sends all of the frame's mouse events here; only the wheel is used.
    if (!Set() || event.GetEventType() != wxEVT_MOUSEWHEEL)
        return;
    // Only the sign counts, so each event moves one step however large its rotation is, and a
    // rotation of 0 does nothing.
    if (event.GetWheelRotation() > 0)
        StepUp();
    else if (event.GetWheelRotation() < 0)
        StepDown();
}

// ---- the open dialog ----

std::string wxListFrame::DefaultFolder()
{
    // The search gets the mount roots and the test for a directory handed in, so it needs neither
    // wxWidgets nor the platform code for them.
    return recordings::FindCardFolder(platform::MountRoots(),
                                      [](const std::string& path) { return wxFileName::DirExists(path); });
}

void wxListFrame::OnOpen(wxCommandEvent&)
{
    if (!Set())
        return;
    // Cameras write their names in capitals: the filter takes both.
    wxFileDialog dialog(this, "Open Video Files", wxString::FromUTF8(DefaultFolder()), wxEmptyString,
                        "Video files (*.mp4, *.ts)|*.[mM][pP]4;*.[tT][sS]", 0, wxDefaultPosition);
    dialog.Centre(wxBOTH);
    // A cancelled dialog leaves folder, rows and open recording as they were.
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The chosen file's own folder: the dialog's directory is the one it
    // showed, which differs when a path was typed.
    const std::string path(dialog.GetPath().utf8_str());
    OpenChosen(platform::FolderOf(path), path, std::string(dialog.GetFilename().utf8_str()));
}

void wxListFrame::OpenChosen(const std::string& folder, const std::string& path, const std::string& name)
{
    PlayerLink* player = Set() ? Set()->Player() : nullptr;
    if (!player)
        return;
    // List origin and slider are reset together, since setting one here does not go through the
    // handlers that keep them in step.
    controls_.recordingsList->SetXOrigin(0);
    controls_.slnFileListHoriz->SetValue(0);
    // The order matters: ShowFolder reads folder and names back from the player, so the player
    // gets the folder first. The recording is opened last, when its folder's rows are already
    // there to be highlighted.
    player->SetFolder(folder);
    ShowFolder(folder);
    player->OpenRecording(path, name);
}
