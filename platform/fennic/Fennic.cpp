/*
 * Draws planar 4:2:0 fisheye pictures as dewarped views with one quad over the viewport, whose
 * fragment shader works out for each pixel which point of the lens circle it shows. Setters and
 * gestures change plain state in the handle under its mutex and touch no GL; the next draw reads
 * that state, uploads a changed picture and passes the view on as uniforms. GL objects are made by
 * the first draw that finds a current context and belong to that context, so a draw in another one
 * makes new ones. A client creates a handle, prepares it and gives the viewport size through init
 * before a draw can succeed.
 */
#include "Fennic.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {
constexpr float kPi = 3.14159265358979f;
// Must equal the length of the cell arrays in the fragment shader and be no less than the longest
// layout, since SetUniforms fills arrays of this size without a bounds check. Shape 8 uses all
// six.
constexpr int kMaxCells = 6;
// Must equal the length of the rects array in the fragment shader; Fennic_DisplayRect keeps the
// list within it.
constexpr int kMaxRects = 16;

// The shader compares these values as bare numbers: up to 2 is a flat view of the lens circle, 3 a
// panorama, anything else a perspective view. Renumbering here means changing the shader too.
enum View
{
    Original = 0,
    Hat = 1,
    Bowl = 2,
    Panorama = 3,
    Rectangle = 4
};

struct Cell
{
    // Fractions of the viewport with the origin at the top left, so a layout holds for any window
    // size.
    float x, y, w, h;
    int view;
    float offsetDeg; // yaw offset (Rectangle, Panorama)
    float spanDeg;   // Panorama only
};

// The cells of each shape as the header documents them; the panorama span of
// 360 is halved for the wall mount at draw time.
std::vector<Cell> Layout(int shape)
{
    switch (shape) {
    case 1:
        return {{0, 0, 1, 1, Hat, 0, 0}};
    case 2:
        return {{0, 0, 1, 1, Bowl, 0, 0}};
    case 3:
        return {{0, 0, 1, 1, Panorama, 0, 360}};
    case 4:
        return {{0, 0, 1, 0.5f, Panorama, 0, 180}, {0, 0.5f, 1, 0.5f, Panorama, 180, 180}};
    case 5:
        return {{0, 0, 1, 1, Rectangle, 0, 0}};
    case 6:
        return {{0, 0, 0.5f, 1, Rectangle, 0, 0}, {0.5f, 0, 0.5f, 1, Rectangle, 180, 0}};
    case 7:
        return {{0, 0, 0.5f, 0.5f, Rectangle, 0, 0},
                {0.5f, 0, 0.5f, 0.5f, Rectangle, 90, 0},
                {0, 0.5f, 0.5f, 0.5f, Rectangle, 180, 0},
                {0.5f, 0.5f, 0.5f, 0.5f, Rectangle, 270, 0}};
    case 8: {
        // Cell k sits in column k % 3 and row k / 3, and k = 0 is the undistorted circle. The
        // other five share the full turn in steps of 72 degrees: k = 4 lands at x = 1/3, y = 0.5
        // with an offset of 72 * 3 = 216 degrees.
        std::vector<Cell> cells{{0, 0, 1.f / 3, 0.5f, Original, 0, 0}};
        for (int k = 1; k < 6; ++k)
            cells.push_back({float(k % 3) / 3, float(k / 3) * 0.5f, 1.f / 3, 0.5f, Rectangle, 72.f * (k - 1), 0});
        return cells;
    }
    case 9:
        return {{0, 0, 0.5f, 1, Rectangle, 0, 0},
                {0.5f, 0, 0.5f, 0.5f, Rectangle, 120, 0},
                {0.5f, 0.5f, 0.5f, 0.5f, Rectangle, 240, 0}};
    case 10:
        return {{0, 0, 1.f / 3, 1, Rectangle, 0, 0},
                {1.f / 3, 0, 1.f / 3, 1, Rectangle, 120, 0},
                {2.f / 3, 0, 1.f / 3, 1, Rectangle, 240, 0}};
    default:
        return {{0, 0, 1, 1, Original, 0, 0}};
    }
}

int MountFamily(int mount) // 0 ceiling, 1 wall, 2 floor
{
    if (mount == 1)
        return 1;
    if (mount == 2 || mount == 3)
        return 2;
    // Any other value, 4 included, counts as ceiling. The result therefore stays within 0 to 2,
    // which SetUniforms needs because it indexes its tables with it.
    return 0;
}

// Gives the pitch at zero tilt and the limits for the sum of rest and tilt, in radians. Drawing
// and Fennic_AutoAdjust both take the limits from here, so settling the view does not make the
// drawn pitch jump.
void PitchRange(int family, float *rest, float *low, float *high)
{
    const float d = kPi / 180.f;
    if (family == 1) {
        *rest = 0;
        *low = -60 * d;
        *high = 60 * d;
    } else if (family == 2) {
        *rest = 45 * d;
        *low = 0;
        *high = 90 * d;
    } else {
        *rest = -45 * d;
        *low = -90 * d;
        *high = 0;
    }
}

// The corners are already in clip space, so they pass through unchanged; the fragment shader does
// the geometry.
const char *kVertex = R"(#version 130
in vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }
)";

const char *kFragment = R"(#version 130
uniform sampler2D texY;
uniform sampler2D texU;
uniform sampler2D texV;
uniform vec2 viewport;
uniform vec2 lensCentre;  // texture coordinates
uniform vec2 lensRadius;  // texture coordinates
uniform int lensModel;
uniform vec3 camX;
uniform vec3 camY;
uniform vec3 camZ;
uniform float yaw;
uniform float pitch;
uniform float zoom;
uniform vec2 elevation;   // top, bottom (radians)
uniform int cellCount;
uniform vec4 cellRect[6];
uniform int cellView[6];
uniform float cellOffset[6];
uniform float cellSpan[6];
uniform int rectCount;
uniform vec4 rects[16];   // left, top, right, bottom in viewport pixels
out vec4 colour;

vec3 rgbAt(vec2 tc)
{
    float y = texture(texY, tc).r * 255.0 - 16.0;
    float u = texture(texU, tc).r * 255.0 - 128.0;
    float v = texture(texV, tc).r * 255.0 - 128.0;
    vec3 rgb = vec3(1.164 * y + 1.596 * v, 1.164 * y - 0.392 * u - 0.813 * v, 1.164 * y + 2.017 * u);
    return clamp(rgb / 255.0, 0.0, 1.0);
}

vec3 lensDirection(vec3 world)
{
    vec3 d = normalize(vec3(dot(world, camX), dot(world, camY), dot(world, camZ)));
    float theta = acos(clamp(d.z, -1.0, 1.0));
    if (theta > 1.5707964)
        return vec3(0.0);
    float rho = lensModel == 1 ? sin(theta) : theta / 1.5707964;
    float phi = atan(d.y, d.x);
    return rgbAt(lensCentre + rho * lensRadius * vec2(cos(phi), sin(phi)));
}

vec3 flatView(vec2 st, float aspect, int view)
{
    vec2 q = vec2((2.0 * st.x - 1.0) * max(aspect, 1.0), (2.0 * st.y - 1.0) * max(1.0 / aspect, 1.0)) / zoom;
    if (view == 2)
        q.y = -q.y;
    q = vec2(cos(yaw) * q.x - sin(yaw) * q.y, sin(yaw) * q.x + cos(yaw) * q.y);
    float rho = length(q);
    if (rho > 1.0)
        return vec3(0.0);
    if (view == 1) {
        if (rho <= 0.0)
            return vec3(0.0);
        q = q / rho * (1.0 - rho);
    }
    return rgbAt(lensCentre + q * lensRadius);
}

void main()
{
    vec2 p = vec2(gl_FragCoord.x, viewport.y - gl_FragCoord.y);
    vec2 n = p / viewport;
    vec3 rgb = vec3(0.0);
    for (int i = 0; i < cellCount; ++i) {
        vec4 c = cellRect[i];
        if (n.x < c.x || n.y < c.y || n.x >= c.x + c.z || n.y >= c.y + c.w)
            continue;
        vec2 st = (n - c.xy) / c.zw;
        float aspect = (c.z * viewport.x) / (c.w * viewport.y);
        int view = cellView[i];
        if (view <= 2) {
            rgb = flatView(st, aspect, view);
        } else if (view == 3) {
            float az = yaw + cellOffset[i] + cellSpan[i] * (st.x - 0.5);
            float e = elevation.x + (elevation.y - elevation.x) * st.y;
            rgb = lensDirection(vec3(cos(e) * sin(az), cos(e) * cos(az), sin(e)));
        } else {
            float y = yaw + cellOffset[i];
            vec3 f = vec3(cos(pitch) * sin(y), cos(pitch) * cos(y), sin(pitch));
            vec3 r = vec3(cos(y), -sin(y), 0.0);
            vec3 u = cross(r, f);
            float h = tan(0.7853982 / zoom);
            rgb = lensDirection(f + (2.0 * st.x - 1.0) * h * r + (1.0 - 2.0 * st.y) * h / aspect * u);
        }
        break;
    }
    for (int i = 0; i < rectCount; ++i) {
        vec4 r = rects[i];
        bool inside = p.x >= r.x && p.x < r.z && p.y >= r.y && p.y < r.w;
        bool inner = p.x >= r.x + 2.0 && p.x < r.z - 2.0 && p.y >= r.y + 2.0 && p.y < r.w - 2.0;
        if (inside && !inner)
            rgb = vec3(0.0, 1.0, 0.0);
    }
    colour = vec4(rgb, 1.0);
}
)";

// A rectangle keeps the space it was given in and is scaled at draw time, so it still fits after
// the viewport changes size.
struct Rect
{
    int32_t left, top, right, bottom, spaceWidth, spaceHeight;
};
} // namespace

// The view state the client steers plus the GL objects made in the context
// current at the first draw.
struct Fennic
{
    // Guards the fields below. It is not recursive, so code that runs under it must not call an
    // entry point that locks the same handle.
    std::mutex mutex;
    std::map<std::string, std::string> attributes;
    bool prepared = false;
    int width = 0;
    int height = 0;
    QByteArray yuv;
    // Set with each new picture and cleared by Upload, so that redrawing the same picture costs no
    // transfer.
    bool yuvChanged = false;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int type = 0;
    int mount = 0;
    int shape = 0;
    int16_t params[5] = {};
    std::vector<Rect> rects;
    float scale = 1.f;
    // Radians. Tilt is relative to the mount's rest pitch and may run past the range while
    // dragging; it is held at draw time and brought back by Fennic_AutoAdjust.
    float yaw = 0.f, tilt = 0.f;
    float lastX = 0.f, lastY = 0.f;

    // Not owned. It is non-null while the GL names below are valid, and they mean something only
    // in this context.
    QOpenGLContext *context = nullptr;
    QMetaObject::Connection contextGone;
    unsigned program = 0;
    unsigned textures[3] = {};
    unsigned buffer = 0;
    // Size of the texture storage, 0 by 0 while there is none; Upload compares it with the
    // picture's size.
    int uploadedWidth = 0, uploadedHeight = 0;
};

namespace {
// Common entry for the calls on a handle: a null handle gives -1, otherwise f runs with the lock
// held and its result is returned. The getters use it too, so -1 from them can mean a null handle.
template <class F> int32_t with(FennicHandle r, F &&f)
{
    if (!r)
        return -1;
    std::lock_guard<std::mutex> lock(r->mutex);
    return f(*r);
}

size_t PictureBytes(int width, int height)
{
    // Chroma sides round up, so an odd size keeps its last column and row: 5 x 3 needs 15 + 2 * (3
    // * 2) = 27 bytes. Widening to size_t before multiplying keeps the product from overflowing
    // int.
    return size_t(width) * size_t(height) + 2 * size_t((width + 1) / 2) * size_t((height + 1) / 2);
}

// Returns 0 on failure, which GL does not use as a shader name, so the caller can test for it.
unsigned Compile(QOpenGLExtraFunctions *gl, unsigned kind, const char *source)
{
    const unsigned shader = gl->glCreateShader(kind);
    gl->glShaderSource(shader, 1, &source, nullptr);
    gl->glCompileShader(shader);
    int ok = 0;
    gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl->glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        qWarning("Fennic: shader does not compile: %s", log);
        gl->glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Declared early because the slot connected in MakeObjects calls it.
void ForgetObjects(Fennic &f);

bool MakeObjects(Fennic &f, QOpenGLExtraFunctions *gl)
{
    const unsigned vs = Compile(gl, GL_VERTEX_SHADER, kVertex);
    const unsigned fs = Compile(gl, GL_FRAGMENT_SHADER, kFragment);
    // glDeleteShader ignores 0, so both names can be passed whichever one failed.
    if (!vs || !fs) {
        gl->glDeleteShader(vs);
        gl->glDeleteShader(fs);
        return false;
    }
    f.program = gl->glCreateProgram();
    gl->glAttachShader(f.program, vs);
    gl->glAttachShader(f.program, fs);
    // Takes effect at the next link, so it must come before glLinkProgram. Drawself feeds the
    // corners through attribute 0.
    gl->glBindAttribLocation(f.program, 0, "corner");
    gl->glLinkProgram(f.program);
    // An attached shader is only marked for deletion and lives on until its program is deleted.
    gl->glDeleteShader(vs);
    gl->glDeleteShader(fs);
    int linked = 0;
    gl->glGetProgramiv(f.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        gl->glDeleteProgram(f.program);
        f.program = 0;
        return false;
    }
    gl->glGenTextures(3, f.textures);
    for (unsigned t : f.textures) {
        gl->glBindTexture(GL_TEXTURE_2D, t);
        // The default minifying filter wants mipmaps. Only level 0 is uploaded, so without this
        // the textures would be incomplete and not sample the picture.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // In strip order these four corners make two triangles that cover the viewport.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gl->glGenBuffers(1, &f.buffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, f.buffer);
    gl->glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    f.context = QOpenGLContext::currentContext();
    // The objects end with their context; a later context, even one at the
    // same address, gets its own.
    Fennic *self = &f;
    f.contextGone = QObject::connect(f.context, &QOpenGLContext::aboutToBeDestroyed, [self] {
        // The slot runs outside the entry points and takes the lock itself, so the context must
        // not be destroyed by code that already holds it.
        std::lock_guard<std::mutex> lock(self->mutex);
        ForgetObjects(*self);
    });
    return true;
}

// Drops the names without any GL call, so it needs no current context, and may be called when
// there is nothing to drop. The caller holds the lock. Zeroing the uploaded size makes the next
// Upload allocate storage in the new textures.
void ForgetObjects(Fennic &f)
{
    QObject::disconnect(f.contextGone);
    f.context = nullptr;
    f.program = 0;
    f.buffer = 0;
    f.uploadedWidth = f.uploadedHeight = 0;
    f.textures[0] = f.textures[1] = f.textures[2] = 0;
}

// Deletes through GL only if the context that made the objects is current, because the same
// numbers could name other objects elsewhere. Otherwise the fields stay as they are and the caller
// must still forget them.
void DeleteObjects(Fennic &f)
{
    if (!f.context || QOpenGLContext::currentContext() != f.context)
        return; // another context: its objects go with it
    QOpenGLExtraFunctions *gl = f.context->extraFunctions();
    gl->glDeleteProgram(f.program);
    gl->glDeleteTextures(3, f.textures);
    gl->glDeleteBuffers(1, &f.buffer);
    ForgetObjects(f);
}

void Upload(Fennic &f, QOpenGLExtraFunctions *gl)
{
    const int w = f.pictureWidth, h = f.pictureHeight;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    const uint8_t *planes[3] = {reinterpret_cast<const uint8_t *>(f.yuv.constData()), nullptr, nullptr};
    // For 640 x 360 the U plane starts at byte 230400 and V at 288000, one chroma plane of 320 *
    // 180 = 57600 bytes later.
    planes[1] = planes[0] + size_t(w) * h;
    planes[2] = planes[1] + size_t(cw) * ch;
    // Odd widths give rows that are not a multiple of four bytes.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // New storage is allocated only when the size changes; a stream of equal pictures overwrites
    // the storage in place.
    const bool resized = w != f.uploadedWidth || h != f.uploadedHeight;
    for (int i = 0; i < 3; ++i) {
        gl->glBindTexture(GL_TEXTURE_2D, f.textures[i]);
        const int pw = i ? cw : w, ph = i ? ch : h;
        if (resized)
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, pw, ph, 0, GL_RED, GL_UNSIGNED_BYTE, planes[i]);
        else
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, GL_RED, GL_UNSIGNED_BYTE, planes[i]);
    }
    f.uploadedWidth = w;
    f.uploadedHeight = h;
    f.yuvChanged = false;
}

// glUniform calls act on the program in use, so Drawself must select it first. The picture must
// not be empty, as its sides are divisors here.
void SetUniforms(Fennic &f, QOpenGLExtraFunctions *gl)
{
    const unsigned p = f.program;
    auto at = [&](const char *name) { return gl->glGetUniformLocation(p, name); };
    gl->glUniform1i(at("texY"), 0);
    gl->glUniform1i(at("texU"), 1);
    gl->glUniform1i(at("texV"), 2);
    gl->glUniform2f(at("viewport"), float(f.width), float(f.height));
    const float W = float(f.pictureWidth), H = float(f.pictureHeight);
    // Default lens: the inscribed circle, for 640 x 360 centre (320, 180) and radius 180. Set
    // values replace it only if both radii are positive, so one zero radius brings back the whole
    // default, centre included.
    float cx = W / 2, cy = H / 2, rx = std::min(W, H) / 2, ry = rx;
    if (f.params[2] > 0 && f.params[3] > 0) {
        cx = f.params[0];
        cy = f.params[1];
        rx = f.params[2];
        ry = f.params[3];
    }
    gl->glUniform2f(at("lensCentre"), cx / W, cy / H);
    // The two radii are divided by different sides, so a circle in pixels gets unequal texture
    // radii, 180 giving 0.28125 and 0.5 at 640 x 360.
    gl->glUniform2f(at("lensRadius"), rx / W, ry / H);
    gl->glUniform1i(at("lensModel"), f.type == 1 ? 1 : 0);
    const int family = MountFamily(f.mount);
    // Each row holds the camera's x, y and z axes in world coordinates, three numbers apiece. With
    // the ceiling row, straight down (0, 0, -1) has a camera z of 1, an angle of 0, and so samples
    // the lens centre.
    static const float bases[3][9] = {{1, 0, 0, 0, -1, 0, 0, 0, -1}, // ceiling
                                      {1, 0, 0, 0, 0, -1, 0, 1, 0},  // wall
                                      {1, 0, 0, 0, 1, 0, 0, 0, 1}};  // floor
    gl->glUniform3fv(at("camX"), 1, bases[family]);
    gl->glUniform3fv(at("camY"), 1, bases[family] + 3);
    gl->glUniform3fv(at("camZ"), 1, bases[family] + 6);
    float rest, low, high;
    PitchRange(family, &rest, &low, &high);
    const float d = kPi / 180.f;
    gl->glUniform1f(at("yaw"), f.yaw);
    // The sum is held, not the tilt: on a ceiling mount a tilt of +60 degrees gives -45 + 60 = 15,
    // drawn as 0.
    gl->glUniform1f(at("pitch"), std::clamp(rest + f.tilt, low, high));
    gl->glUniform1f(at("zoom"), f.scale);
    // Degrees at the top and bottom edge of a panorama, by mount family. The horizon is the top
    // edge for a ceiling and the bottom edge for a floor.
    static const float elevations[3][2] = {{0, -80}, {60, -60}, {80, 0}};
    gl->glUniform2f(at("elevation"), elevations[family][0] * d, elevations[family][1] * d);
    const std::vector<Cell> cells = Layout(f.shape);
    float rects[kMaxCells * 4] = {}, offsets[kMaxCells] = {}, spans[kMaxCells] = {};
    int views[kMaxCells] = {};
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell &c = cells[i];
        rects[i * 4] = c.x;
        rects[i * 4 + 1] = c.y;
        rects[i * 4 + 2] = c.w;
        rects[i * 4 + 3] = c.h;
        views[i] = c.view;
        offsets[i] = c.offsetDeg * d;
        // A wall camera sees half a turn, and the rest of a full one would be black. Spans of 180
        // stay as they are.
        spans[i] = (family == 1 && c.spanDeg == 360 ? 180 : c.spanDeg) * d;
    }
    gl->glUniform1i(at("cellCount"), int(cells.size()));
    gl->glUniform4fv(at("cellRect"), kMaxCells, rects);
    gl->glUniform1iv(at("cellView"), kMaxCells, views);
    gl->glUniform1fv(at("cellOffset"), kMaxCells, offsets);
    gl->glUniform1fv(at("cellSpan"), kMaxCells, spans);
    float outlines[kMaxRects * 4] = {};
    for (size_t i = 0; i < f.rects.size(); ++i) {
        const Rect &r = f.rects[i];
        // The edge goes to float before scaling, so large coordinates do not overflow: 4096 in a
        // space 8192 wide is pixel 320 of 640. The space is not 0, as Fennic_DisplayRect refuses
        // that.
        outlines[i * 4] = float(r.left) * f.width / r.spaceWidth;
        outlines[i * 4 + 1] = float(r.top) * f.height / r.spaceHeight;
        outlines[i * 4 + 2] = float(r.right) * f.width / r.spaceWidth;
        outlines[i * 4 + 3] = float(r.bottom) * f.height / r.spaceHeight;
    }
    gl->glUniform1i(at("rectCount"), int(f.rects.size()));
    gl->glUniform4fv(at("rects"), kMaxRects, outlines);
}
} // namespace

extern "C" {

FennicHandle Fennic_Create(void)
{
    return new Fennic;
}

int32_t Fennic_SetAttribute(FennicHandle r, const char *name, const char *value)
{
    // Tested before the strings are built, since a std::string made from a null pointer is
    // undefined.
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
        // Fails until Fennic_Prepare has run and leaves the old size in place. It may be called
        // again to follow a resized window.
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
    {
        // The scope ends before the delete because the mutex is part of the object being freed.
        std::lock_guard<std::mutex> lock(r->mutex);
        DeleteObjects(*r);
        // Still needed when DeleteObjects returned early: it cuts the connection whose slot holds
        // a pointer to this object and would otherwise run on freed memory.
        ForgetObjects(*r);
    }
    delete r;
    return 0;
}

int32_t Fennic_SetYUV420PTexture(FennicHandle r, const uint8_t *yuv, int32_t size, int32_t width, int32_t height)
{
    // The sides are bounded before PictureBytes is used. At 16384 x 16384 it gives 402653184,
    // which fits the int that QByteArray takes below. A buffer that is too long is accepted and
    // its tail ignored.
    if (!yuv || width <= 0 || height <= 0 || width > 16384 || height > 16384 || size < 0 ||
        size_t(size) < PictureBytes(width, height))
        return -1;
    return with(r, [&](Fennic &f) {
        f.yuv = QByteArray(reinterpret_cast<const char *>(yuv), int(PictureBytes(width, height)));
        f.pictureWidth = width;
        f.pictureHeight = height;
        f.yuvChanged = true;
        return 0;
    });
}

int32_t Fennic_Drawself(FennicHandle r)
{
    return with(r, [](Fennic &f) {
        QOpenGLContext *context = QOpenGLContext::currentContext();
        if (!context || f.width <= 0)
            return -1;
        QOpenGLExtraFunctions *gl = context->extraFunctions();
        // The old names mean nothing in this context. They are dropped without deletion and the
        // next step makes new objects here.
        if (f.context && f.context != context)
            ForgetObjects(f);
        if (!f.program && !MakeObjects(f, gl))
            return -1;
        gl->glViewport(0, 0, f.width, f.height);
        gl->glClearColor(0.f, 0.f, 0.f, 1.f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Without a picture the call still succeeds and leaves the viewport black.
        if (f.yuv.isEmpty())
            return 0;
        // Comes before the textures are bound for drawing, because Upload binds all three planes
        // in turn on whichever unit is active.
        if (f.yuvChanged)
            Upload(f, gl);
        // A depth test left on by the caller could reject the quad.
        gl->glDisable(GL_DEPTH_TEST);
        gl->glUseProgram(f.program);
        SetUniforms(f, gl);
        for (int i = 0; i < 3; ++i) {
            gl->glActiveTexture(GL_TEXTURE0 + i);
            gl->glBindTexture(GL_TEXTURE_2D, f.textures[i]);
        }
        gl->glBindBuffer(GL_ARRAY_BUFFER, f.buffer);
        gl->glEnableVertexAttribArray(0);
        gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl->glDisableVertexAttribArray(0);
        gl->glUseProgram(0);
        // Upload relies on no particular unit, but other GL code often expects unit 0 to be
        // active.
        gl->glActiveTexture(GL_TEXTURE0);
        return 0;
    });
}

int32_t Fennic_SetFecParams(FennicHandle r, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t reserved)
{
    return with(r, [&](Fennic &f) {
        // Stored unchecked; SetUniforms decides at draw time whether the radii can be used.
        const int16_t p[5] = {cx, cy, rx, ry, reserved};
        std::copy(p, p + 5, f.params);
        return 0;
    });
}

int32_t Fennic_DisplayRect(FennicHandle r, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sw,
                           int32_t sh)
{
    return with(r, [&](Fennic &f) {
        // An inverted rectangle is an error, while an empty one clears the list. The space must be
        // positive even for a clear.
        if (sw <= 0 || sh <= 0 || right < left || bottom < top)
            return -1;
        if (left == right || top == bottom) {
            f.rects.clear();
            return 0;
        }
        // The oldest makes room, so a 17th rectangle pushes out the first.
        if (f.rects.size() >= size_t(kMaxRects))
            f.rects.erase(f.rects.begin());
        f.rects.push_back({left, top, right, bottom, sw, sh});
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

namespace {
// Dragging across the full width turns by 90 degrees at zoom 1 and by less when zoomed in: 64
// pixels of 640 change yaw by -9 degrees, at zoom 2 by -4.5. The size is at least 1 because
// touches may arrive before init. The caller holds the lock.
void Turn(Fennic &f, float dx, float dy)
{
    const float quarter = kPi / 2;
    const float w = float(std::max(f.width, 1)), h = float(std::max(f.height, 1));
    f.yaw -= dx * quarter / (w * f.scale);
    f.tilt += dy * quarter / (h * f.scale);
}
} // namespace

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
    // Delegates without locking, since the move takes the mutex itself.
    return Fennic_OnTouchMove(r, x, y);
}
int32_t Fennic_OnTouchMove(FennicHandle r, float x, float y)
{
    return with(r, [&](Fennic &f) {
        Turn(f, x - f.lastX, y - f.lastY);
        // Each move turns by the step since the last point, so the point must advance or earlier
        // steps would count again.
        f.lastX = x;
        f.lastY = y;
        return 0;
    });
}
int32_t Fennic_OnTouchFling(FennicHandle r, float sx, float sy)
{
    return with(r, [&](Fennic &f) {
        // The remembered touch point stays as it is, because a fling carries a speed and no
        // position.
        Turn(f, sx / 10.f, sy / 10.f);
        return 0;
    });
}
int32_t Fennic_OnTouchPinchScale(FennicHandle r, float scale)
{
    return with(r, [&](Fennic &f) {
        // Written as a negation so that NaN is refused along with zero and negative values.
        if (!(scale > 0.f))
            return -1;
        f.scale = std::clamp(f.scale * scale, 0.25f, 8.f);
        return 0;
    });
}
int32_t Fennic_AutoAdjust(FennicHandle r)
{
    return with(r, [](Fennic &f) {
        f.scale = std::clamp(f.scale, 1.f, 8.f);
        float rest, low, high;
        PitchRange(MountFamily(f.mount), &rest, &low, &high);
        // Stores the tilt that gives the held pitch, so the next drag acts at once instead of
        // first undoing the excess. For a ceiling, 60 degrees becomes 0 - (-45) = 45.
        f.tilt = std::clamp(rest + f.tilt, low, high) - rest;
        f.yaw = std::remainder(f.yaw, 2 * kPi);
        // std::remainder can return either end of the range; this moves the upper end to the
        // lower, so half a turn has one form.
        if (f.yaw >= kPi)
            f.yaw -= 2 * kPi;
        return 0;
    });
}
int32_t Fennic_GetView(FennicHandle r, float *yaw, float *tilt, float *zoom)
{
    return with(r, [&](Fennic &f) {
        if (yaw)
            *yaw = f.yaw;
        if (tilt)
            *tilt = f.tilt;
        if (zoom)
            *zoom = f.scale;
        return 0;
    });
}

} // extern "C"
