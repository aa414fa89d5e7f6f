/* Preloaded into the AddressSanitizer suite's programs (and the viewers and
 * web processes they start). At exit the GL dispatch library unloads the GL
 * vendor and driver it loaded for libVLC's output or the web engine, before
 * the leak check runs: what those made then shows up with frames of no
 * module, which no suppression can name, and the fast unwinder stops in the
 * driver anyway. Loaded here first and never unloaded, their frames keep
 * their names. */
#include <dlfcn.h>

__attribute__((constructor)) static void KeepGlLoaded(void)
{
    static const char* const libraries[] = {
        "libGLX_mesa.so.0",
        "libEGL_mesa.so.0",
        "libglapi.so.0",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/dri/swrast_dri.so",
        "/usr/lib64/dri/swrast_dri.so",
    };
    for (unsigned i = 0; i < sizeof libraries / sizeof libraries[0]; ++i)
        dlopen(libraries[i], RTLD_LAZY | RTLD_NODELETE);
}
