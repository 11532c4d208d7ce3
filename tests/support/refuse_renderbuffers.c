/* Preloaded into a program under test, this stands in for a GL driver that refuses storage for
 * renderbuffers: every framebuffer made with one stays incomplete. The screen then has nothing
 * to draw a scaled picture into, which a real driver does when the picture is beyond its limits
 * or its memory. */
#include <GLES3/gl3.h>

GL_APICALL void GL_APIENTRY glRenderbufferStorage(GLenum target, GLenum internalformat,
                                                  GLsizei width, GLsizei height) {
    (void)target;
    (void)internalformat;
    (void)width;
    (void)height;
}
