#pragma once
// The player window's own command events. All have id 0 and are posted to
// the player window through its thread-safe pending-event queue.

#include <wx/event.h>

wxDECLARE_EVENT(wxEVT_TIME_UPDATE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_VIDEO_SHAPE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_GPS_POSITION, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_MAP_RESIZED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PLAY_NEXT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PLAY_AGAIN, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_OPEN_SELECTED, wxCommandEvent);
