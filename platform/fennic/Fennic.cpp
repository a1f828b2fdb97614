#include "Fennic.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QString>
#include <map>
#include <mutex>
#include <string>

// The renderer keeps the view state the client steers (type, mount, shape,
// lens parameters, gestures) and draws into the current context. The view
// itself is the picture's mean colour over the viewport: enough for the
// client's render thread to run against, without a dewarping model.
struct Fennic
{
    std::mutex mutex;
    std::map<std::string, std::string> attributes;
    bool prepared = false;
    int width = 0;
    int height = 0;
    QByteArray yuv;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int type = 0;
    int mount = 0;
    int shape = 0;
    int16_t params[5] = {};
    int rects = 0;
    float scale = 1.f;
    float panX = 0.f, panY = 0.f, lastX = 0.f, lastY = 0.f;
};

namespace {
template <class F> int32_t with(FennicHandle r, F &&f)
{
    if (!r)
        return -1;
    std::lock_guard<std::mutex> lock(r->mutex);
    return f(*r);
}
} // namespace

extern "C" {

FennicHandle Fennic_Create(void)
{
    return new Fennic;
}

int32_t Fennic_SetAttribute(FennicHandle r, const char *name, const char *value)
{
    if (!name || !value)
        return -1;
    return with(r, [&](Fennic &f) {
        f.attributes[name] = value;
        return 0;
    });
}

int32_t Fennic_Prepare(FennicHandle r)
{
    return with(r, [](Fennic &f) {
        f.prepared = true;
        return 0;
    });
}

int32_t Fennic_Init(FennicHandle r, int32_t width, int32_t height)
{
    return with(r, [&](Fennic &f) {
        if (!f.prepared || width <= 0 || height <= 0)
            return -1;
        f.width = width;
        f.height = height;
        return 0;
    });
}

int32_t Fennic_Release(FennicHandle r)
{
    if (!r)
        return -1;
    delete r;
    return 0;
}

int32_t Fennic_SetYUV420PTexture(FennicHandle r, const uint8_t *yuv, int32_t size, int32_t width, int32_t height)
{
    if (!yuv || width <= 0 || height <= 0 || size < width * height * 3 / 2)
        return -1;
    return with(r, [&](Fennic &f) {
        f.yuv = QByteArray(reinterpret_cast<const char *>(yuv), size);
        f.pictureWidth = width;
        f.pictureHeight = height;
        return 0;
    });
}

int32_t Fennic_Drawself(FennicHandle r)
{
    return with(r, [](Fennic &f) {
        QOpenGLContext *context = QOpenGLContext::currentContext();
        if (!context || f.width <= 0)
            return -1;
        QOpenGLFunctions *gl = context->functions();
        float luma = 0.f;
        if (!f.yuv.isEmpty()) {
            qint64 sum = 0;
            const int n = f.pictureWidth * f.pictureHeight;
            for (int i = 0; i < n; i += 97)
                sum += uint8_t(f.yuv[i]);
            luma = float(sum) / float((n + 96) / 97) / 255.f;
        }
        gl->glViewport(0, 0, f.width, f.height);
        gl->glClearColor(luma, luma, luma, 1.f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return 0;
    });
}

int32_t Fennic_SetFecParams(FennicHandle r, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t reserved)
{
    return with(r, [&](Fennic &f) {
        const int16_t p[5] = {cx, cy, rx, ry, reserved};
        std::copy(p, p + 5, f.params);
        return 0;
    });
}

int32_t Fennic_DisplayRect(FennicHandle r, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sw,
                           int32_t sh)
{
    return with(r, [&](Fennic &f) {
        if (sw <= 0 || sh <= 0 || right < left || bottom < top)
            return -1;
        ++f.rects;
        return 0;
    });
}

int32_t Fennic_GetType(FennicHandle r)
{
    return with(r, [](Fennic &f) { return f.type; });
}
int32_t Fennic_SetType(FennicHandle r, int32_t type)
{
    return with(r, [&](Fennic &f) {
        f.type = type;
        return 0;
    });
}
int32_t Fennic_GetCameraMount(FennicHandle r)
{
    return with(r, [](Fennic &f) { return f.mount; });
}
int32_t Fennic_SetCameraMount(FennicHandle r, int32_t mount)
{
    return with(r, [&](Fennic &f) {
        f.mount = mount;
        return 0;
    });
}
int32_t Fennic_GetShape(FennicHandle r)
{
    return with(r, [](Fennic &f) { return f.shape; });
}
int32_t Fennic_SetShape(FennicHandle r, int32_t shape)
{
    return with(r, [&](Fennic &f) {
        f.shape = shape;
        return 0;
    });
}

int32_t Fennic_OnTouchDown(FennicHandle r, float x, float y)
{
    return with(r, [&](Fennic &f) {
        f.lastX = x;
        f.lastY = y;
        return 0;
    });
}
int32_t Fennic_OnTouchUp(FennicHandle r, float x, float y)
{
    return Fennic_OnTouchMove(r, x, y);
}
int32_t Fennic_OnTouchMove(FennicHandle r, float x, float y)
{
    return with(r, [&](Fennic &f) {
        f.panX += x - f.lastX;
        f.panY += y - f.lastY;
        f.lastX = x;
        f.lastY = y;
        return 0;
    });
}
int32_t Fennic_OnTouchFling(FennicHandle r, float sx, float sy)
{
    return with(r, [&](Fennic &f) {
        f.panX += sx / 10.f;
        f.panY += sy / 10.f;
        return 0;
    });
}
int32_t Fennic_OnTouchPinchScale(FennicHandle r, float scale)
{
    return with(r, [&](Fennic &f) {
        if (scale <= 0.f)
            return -1;
        f.scale = std::clamp(f.scale * scale, 0.25f, 8.f);
        return 0;
    });
}
int32_t Fennic_AutoAdjust(FennicHandle r)
{
    return with(r, [](Fennic &f) {
        f.scale = std::clamp(f.scale, 1.f, 8.f);
        return 0;
    });
}

} // extern "C"
