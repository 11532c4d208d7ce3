#include "platform/gl_draw.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

uint32_t gl_new_texture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

void gl_delete_texture(uint32_t texture) {
    GLuint name = texture;
    if (name != 0) glDeleteTextures(1, &name);
}
