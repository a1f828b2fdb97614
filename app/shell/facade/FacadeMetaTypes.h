#pragma once

#include "HalvoMetaTypes.h"

#include <QMetaType>

struct Halvo_AIFaceInfo_CV_Face;

// Records that the facade's signals carry by value, also across threads.
Q_DECLARE_METATYPE(Halvo_DeviceInfo)
Q_DECLARE_METATYPE(Halvo_DeviceGroupInfo)
Q_DECLARE_METATYPE(Halvo_LanDeviceInfo)
Q_DECLARE_METATYPE(Halvo_RecordInfo)
Q_DECLARE_METATYPE(Halvo_UserInfo)
Q_DECLARE_METATYPE(Halvo_ProjectInfo)
Q_DECLARE_OPAQUE_POINTER(Halvo_AIFaceInfo_CV_Face *)
