/*
 * Finds out which shading language the machine's OpenGL offers, and prepares a context for
 * drawing. ReadShadingLanguageVersion brings its own display connection, surface and context and
 * leaves no context current on the thread, so it belongs before the caller makes its own current.
 * The other functions act on whatever context is current, and InitGlew has to succeed before calls
 * that GLEW loads are made.
 */
#include "OpenGLProbe.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace OpenGLProbe {

bool ReadShadingLanguageVersion(std::string *version)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Name and value pairs ended by None; the colour and depth sizes are minimums, so deeper
    // configurations match too.
    const int attributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_PBUFFER_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              4,
                              GLX_GREEN_SIZE,
                              4,
                              GLX_BLUE_SIZE,
                              4,
                              GLX_DEPTH_SIZE,
                              16,
                              None};
    int count = 0;
    GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    bool ok = false;
    if (configs && count > 0) {
        const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
        GLXPbuffer surface = glXCreatePbuffer(display, configs[0], size);
        GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        if (surface && context && glXMakeContextCurrent(display, surface, surface, context)) {
            // Makes GLEW load entry points even where the driver does not list their extension.
            glewExperimental = GL_TRUE;
            if (glewInit() == GLEW_OK) {
                const GLubyte *text = glGetString(GL_SHADING_LANGUAGE_VERSION);
                // Copied while the context exists, since the text belongs to GL.
                if (text) {
                    *version = reinterpret_cast<const char *>(text);
                    ok = true;
                }
            }
            // Released first, because GLX puts off destroying a context that is still current.
            glXMakeContextCurrent(display, None, None, nullptr);
        }
        if (context)
            glXDestroyContext(display, context);
        if (surface)
            glXDestroyPbuffer(display, surface);
    }
    if (configs)
        XFree(configs);
    XCloseDisplay(display);
    return ok;
}

int DrainErrors();

bool InitGlew()
{
    glewExperimental = GL_TRUE;
    const bool ok = glewInit() == GLEW_OK;
    // GLEW probes extensions through calls that may leave an error behind.
    DrainErrors();
    return ok;
}

void SetInitialState()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.6f, 0.2f, 0.f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // Depth is cleared to 1.0, so less-or-equal still lets fragments exactly on the far plane
    // through.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

int DrainErrors()
{
    int n = 0;
    // Each call clears one flag. The cap ends the loop where glGetError keeps reporting an error,
    // as it can without a current context; the result is then 64.
    while (glGetError() != GL_NO_ERROR && n < 64)
        ++n;
    return n;
}

} // namespace OpenGLProbe
