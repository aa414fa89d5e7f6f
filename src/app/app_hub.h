#pragma once
// What start-up builds and ties together: the program folder, the window
// set and its windows. The application holds one; tests build the set on a
// hub of their own. Windows never see it: they reach each other through
// the window set.

#include <string>

#include "windows/window_set.h"

class wxListFrame;
class wxMainFrame;
class wxMapFrame;

struct OrvanaHub {
    std::string programFolder;
    WindowSet windows;
    wxMainFrame* playerWindow = nullptr;
    wxListFrame* listWindow = nullptr;
    wxMapFrame* mapWindow = nullptr;
};

// The start-up steps after the program folder is known: builds, skins,
// sizes, shows, joins and stacks the window set, then opens `recording`
// when it is not empty.
void StartWindowSet(OrvanaHub& hub, const std::string& recording);
