// UI drawing (canvases, images with fills, text).
#include "platform/gl/GlUi.h"

namespace hewn::gl {

struct GlUi::Impl {};

GlUi::GlUi() = default;
GlUi::~GlUi() {
    delete impl_;
}
bool GlUi::init(Engine&, std::string&) {
    return true;
}
int GlUi::draw(Engine&, int, int) {
    return 0;
}

}  // namespace hewn::gl
