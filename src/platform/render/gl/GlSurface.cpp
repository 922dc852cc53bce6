// A window's present, shared by the desktop window and the page's canvas.
#include "platform/render/gl/GlSurface.h"

#include <epoxy/gl.h>

namespace hewn {

void blitView(int windowW, int windowH, const ViewRect& view) {
    GLint frame = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, windowW, windowH);
    glClearColor(0.04f, 0.05f, 0.08f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(frame));
    glBlitFramebuffer(0, 0, view.width, view.height, view.x, view.y, view.x + view.width,
                      view.y + view.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace hewn
