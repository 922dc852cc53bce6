// A wall, searched before the system headers: third-party libraries are reached through the
// platform's facility headers (src/platform/<facility>/*.h).
#error \
    "<GL/gl.h> is not for this layer: third-party libraries are reached through the platform's facility headers (src/platform/<facility>/*.h)"
