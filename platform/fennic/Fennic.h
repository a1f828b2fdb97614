#ifndef TORVIN_FENNIC_H
#define TORVIN_FENNIC_H

/* The maker's fisheye renderer: takes 4:2:0 pictures of a fisheye camera and
 * draws them into the OpenGL context current on the calling thread. Results:
 * 0 success, below 0 failure. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Fennic *FennicHandle;

FennicHandle Fennic_Create(void);
int32_t Fennic_SetAttribute(FennicHandle renderer, const char *name, const char *value);
int32_t Fennic_Prepare(FennicHandle renderer);
int32_t Fennic_Init(FennicHandle renderer, int32_t width, int32_t height);
int32_t Fennic_Release(FennicHandle renderer);
/* yuv: planar 4:2:0 picture of width x height, size bytes */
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

#ifdef __cplusplus
}
#endif

#endif
