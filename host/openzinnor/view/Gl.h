// The OpenGL headers as the views use them: the whole API up to the
// framebuffer objects, with prototypes (the dispatch library exports them).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
