#pragma once

#include <string>

// GL calls made through GLEW, kept apart from Qt's OpenGL headers (the two
// cannot share a translation unit).
namespace OpenGLProbe {
// Makes a GLX context current on a 1x1 pbuffer of a display connection of its
// own, initialises GLEW and reads the shading-language version. False, with
// nothing left behind, when any step fails.
bool ReadShadingLanguageVersion(std::string *version);
// Initialises GLEW for the context current on this thread.
bool InitGlew();
// The renderer's starting GL state: smooth shading, the clear colour and
// depth, depth test with less-or-equal, nicest perspective correction.
void SetInitialState();
// Drains the error flags; gives how many were set.
int DrainErrors();
} // namespace OpenGLProbe
