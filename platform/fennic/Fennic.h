#ifndef TORVIN_FENNIC_H
#define TORVIN_FENNIC_H

/* The maker's fisheye renderer: takes 4:2:0 pictures of a fisheye camera and
 * draws them, dewarped, into the OpenGL context current on the calling thread.
 * Results: 0 success, below 0 failure.
 *
 * Picture: planar 4:2:0, Y of width x height bytes, then U and V of
 * ceil(width/2) x ceil(height/2) bytes each, rows packed without padding.
 * The planes are uploaded as three textures and turned into RGB by the
 * fragment shader (BT.601, limited range):
 *   R = 1.164 (Y-16) + 1.596 (V-128)
 *   G = 1.164 (Y-16) - 0.392 (U-128) - 0.813 (V-128)
 *   B = 1.164 (Y-16) + 2.017 (U-128)
 * Source samples are bilinear between texel centres, clamped at the edges.
 *
 * Lens: a circle (an ellipse for non-square pixels) of centre (cx, cy) and
 * radii (rx, ry) in source pixels, set by Fennic_SetFecParams; until then, or
 * with a radius of 0, the circle inscribed in the picture. A source point
 * x = cx + rho rx cos(phi), y = cy + rho ry sin(phi) (image axes: x right,
 * y down) sees the direction at angle theta from the optical axis and
 * azimuth phi around it, in the camera frame (x right, y down, z along the
 * axis). Renderer type 0 is an equidistant lens, rho = theta / 90 degrees;
 * type 1 an orthographic one, rho = sin(theta). Directions beyond 90 degrees
 * (rho > 1) are black.
 *
 * Mount (world frame: Z up): 0 ceiling (axis down; camera x = world X,
 * camera y = -world Y), 1 wall (axis = world Y, camera x = world X, camera
 * y = -world Z), 2 and 3 floor/desk (axis up; camera x = X, y = Y); 4, the
 * one-row tool of the other lens family, is the ceiling.
 *
 * View state: yaw (radians, around world Z; 0 looks along world Y), tilt
 * (radians added to the mount's rest pitch: ceiling -45 degrees, wall 0,
 * floor +45 degrees; the sum is held to ceiling [-90, 0], wall [-60, 60],
 * floor [0, 90] degrees) and zoom (>= 0.25, <= 8; 1 at creation).
 *
 * Views (cell coordinates s, t in [0,1], t down; cell aspect a = w / h):
 *  - Original (O): the lens circle fitted to the cell's short side, turned
 *    by yaw and magnified by zoom: q = ((2s-1) max(a,1), (2t-1) max(1/a,1))
 *    / zoom, turned by yaw; source = (cx + qx rx, cy + qy ry).
 *  - Hat (H): as O with rho replaced by 1 - rho: the rim in the middle.
 *  - Bowl (B): as O mirrored top to bottom (qy negated before turning).
 *  - Panorama (P, span): azimuth yaw + span (s - 1/2), elevation from top to
 *    bottom: ceiling 0 to -80 degrees, wall 60 to -60, floor 80 to 0; world
 *    direction (cos e sin az, cos e cos az, sin e).
 *  - Rectangle (R, offset): perspective view of horizontal field 90 degrees /
 *    zoom; forward f = (cos p sin y, cos p cos y, sin p) with y = yaw +
 *    offset, p the held pitch; right r = (cos y, -sin y, 0); up u = r x f;
 *    ray f + (2s-1) tan(fov/2) r + (1-2t) tan(fov/2) / a u.
 * Shapes (cells x, y, w, h of the viewport, top left origin):
 *   0 "Ball": O full; 1 "Ball_Hat": H full; 2 "Ball_Bowl": B full;
 *   3 "Cylinder": P 360 degrees (180 for the wall) full;
 *   4 "Cylinders": top half P 180 at offset 0, bottom half P 180 at offset 180;
 *   5 "Rectangle": R 0 full; 6 "Rectangle_2R": left/right halves R 0, R 180;
 *   7 "Grid_4R": 2 x 2 cells R 0, 90, 180, 270 (row by row);
 *   8 "Grid_1O_5R": 3 x 2 cells, O then R 0, 72, 144, 216, 288;
 *   9 "Grid_1L_2R": left half R 0, right column top R 120, bottom R 240;
 *   10 "Grid_3R": three columns R 0, 120, 240.
 * Other shapes draw as shape 0.
 *
 * Gestures (window pixels of the view): a touch down remembers the point;
 * a move (and the touch up) turns yaw by -dx * 90 degrees / (width * zoom)
 * and tilt by dy * 90 degrees / (height * zoom); a fling (speed in pixels per
 * second) turns as a move of a tenth of a second would; a pinch multiplies
 * zoom by its scale. Fennic_AutoAdjust settles the view: zoom held to
 * [1, 8], tilt held so the pitch is in the mount's range, yaw wrapped into
 * [-180, 180) degrees.
 *
 * Display rectangles (Fennic_DisplayRect): in a space of spaceWidth x
 * spaceHeight over the whole viewport; each is outlined 2 pixels wide in pure
 * green over the dewarped picture, at most 16 kept. An empty rectangle
 * (left == right or top == bottom) clears them. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Fennic *FennicHandle;

FennicHandle Fennic_Create(void);
int32_t Fennic_SetAttribute(FennicHandle renderer, const char *name, const char *value);
int32_t Fennic_Prepare(FennicHandle renderer);
int32_t Fennic_Init(FennicHandle renderer, int32_t width, int32_t height);
/* Frees the renderer; its GL objects are deleted when the context that made
 * them is current, so call it on the thread that draws. */
int32_t Fennic_Release(FennicHandle renderer);
/* yuv: planar 4:2:0 picture of width x height, size bytes (copied) */
int32_t Fennic_SetYUV420PTexture(FennicHandle renderer, const uint8_t *yuv, int32_t size, int32_t width,
                                 int32_t height);
int32_t Fennic_Drawself(FennicHandle renderer);
/* lens centre x, y, radius x, radius y and one reserved value */
int32_t Fennic_SetFecParams(FennicHandle renderer, int16_t centreX, int16_t centreY, int16_t radiusX, int16_t radiusY,
                            int16_t reserved);
int32_t Fennic_DisplayRect(FennicHandle renderer, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t spaceWidth, int32_t spaceHeight);
int32_t Fennic_GetType(FennicHandle renderer);
int32_t Fennic_SetType(FennicHandle renderer, int32_t type);
int32_t Fennic_GetCameraMount(FennicHandle renderer);
int32_t Fennic_SetCameraMount(FennicHandle renderer, int32_t mount);
int32_t Fennic_GetShape(FennicHandle renderer);
int32_t Fennic_SetShape(FennicHandle renderer, int32_t shape);
int32_t Fennic_OnTouchDown(FennicHandle renderer, float x, float y);
int32_t Fennic_OnTouchUp(FennicHandle renderer, float x, float y);
int32_t Fennic_OnTouchMove(FennicHandle renderer, float x, float y);
int32_t Fennic_OnTouchFling(FennicHandle renderer, float speedX, float speedY);
int32_t Fennic_OnTouchPinchScale(FennicHandle renderer, float scale);
int32_t Fennic_AutoAdjust(FennicHandle renderer);
/* View state as documented above (yaw and tilt in radians); for tests and
 * tools. Any pointer may be null. */
int32_t Fennic_GetView(FennicHandle renderer, float *yaw, float *tilt, float *zoom);

#ifdef __cplusplus
}
#endif

#endif
