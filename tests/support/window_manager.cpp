/*
 * Keeps openbox running as a child process for as long as the object lives, with pid_ linking the
 * constructor that forks it to the destructor that stops and reaps it.
 */
#include "support/window_manager.h"

#include <csignal>
#include <string>

#include <gdk/gdkx.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

WindowManager::WindowManager()
{
    gchar* path = g_find_program_in_path("openbox");
    if (!path)
        return;
    const std::string program(path);
    g_free(path);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever arrive; a changed
        // parent pid reveals that.
        if (getppid() != parent)
            _exit(1);
        execl(program.c_str(), program.c_str(), "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
}

WindowManager::~WindowManager()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool WindowManager::Supports(const char* hint)
{
    GdkScreen* screen = gdk_screen_get_default();
    return GDK_IS_X11_SCREEN(screen) && gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern(hint, FALSE));
}

}  // namespace testsupport
