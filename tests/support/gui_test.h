#pragma once
// Shared scaffolding for tests that run real windows under Xvfb.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

namespace testsupport {

// Everything the toolkit logged since the last ClearLog, one entry a message.
std::vector<std::string> LoggedMessages();
void ClearLog();

// Runs the toolkit's event loop until `done` holds or the time is up;
// returns whether it held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Runs the event loop for a while (lets the window system settle).
void Pump(std::chrono::milliseconds duration);

std::string FixturePath(const std::string& name);

}  // namespace testsupport
