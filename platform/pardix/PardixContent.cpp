/*
 * Answers reads and writes of maker records by passing each one along a fixed table of content
 * families until one of them takes it. contentRead and contentWrite share that table and keep no
 * state of their own. Table order is priority: where two families would take the same command, the
 * earlier one wins and the later one is not asked.
 */
#include "PardixContent.h"

#include "content/AlarmContent.h"
#include "content/BallastContent.h"
#include "content/CameraContent.h"
#include "content/ChannelStateContent.h"
#include "content/DefaultsContent.h"
#include "content/DigitalChannelContent.h"
#include "content/EncodeContent.h"
#include "content/FaceContent.h"
#include "content/MaintenanceContent.h"
#include "content/NetworkContent.h"
#include "content/NetworkPlatformContent.h"
#include "content/NetworkServiceContent.h"
#include "content/ParkingContent.h"
#include "content/PlateContent.h"
#include "content/PlateCameraContent.h"
#include "content/P2PContent.h"
#include "content/SafeQuestionContent.h"
#include "content/StorageContent.h"
#include "content/SystemContent.h"
#include "content/UartContent.h"
#include "content/UsersContent.h"
#include "content/VersionContent.h"

namespace pardix {

namespace {

// One entry per family of records; a family leaves a null member when it has
// nothing to say about reads or writes.
const ContentFamily kFamilies[] = {
    kDefaultsContent,
    kChannelStateContent,
    kUartContent,
    kAlarmContent,
    kSystemContent,
    kVersionContent,
    kMaintenanceContent,
    kSafeQuestionContent,
    kUsersContent,
    kStorageContent,
    kCameraContent,
    kEncodeContent,
    kNetworkContent,
    kNetworkPlatformContent,
    kNetworkServiceContent,
    kFaceContent,
    kPlateContent,
    kPlateCameraContent,
    kP2PContent,
    kDigitalChannelContent,
    kParkingContent,
    kBallastContent,
};

} // namespace

bool contentRead(const devsim::Device &d, int command, int channel, int size, const QByteArray *stored,
                 QByteArray *record)
{
    for (const ContentFamily &f : kFamilies)
        if (f.read && f.read(d, command, channel, size, stored, record))
            return true;
    // False means that no family answered the read; it is not an error code.
    return false;
}

int contentWrite(devsim::Device &d, int command, int channel, const QByteArray &record)
{
    // A refusal (negative) and a write carried out by the family (1) are both non-zero, so either
    // one ends the loop; only 0 lets the next family look at the record.
    for (const ContentFamily &f : kFamilies)
        if (f.write)
            if (const int r = f.write(d, command, channel, record))
                return r;
    return 0;
}

} // namespace pardix
