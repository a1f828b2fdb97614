#pragma once

#include <cstddef>
#include <cstdint>

// The records a licence-plate camera exchanges with the client by function
// code. They are byte images: little-endian, fields back to back.

enum ConfigFunctionCode : int
{
    LPRLightControl = 0,
    LPRRecognizeTrigger = 1,
    LPRLedSetConfig = 3,
    LPRRecognizeMode = 4,
    LPRBlackWhiteListMode = 5,
    LPRAutoControlGateConfig = 6,
    LPRBlackWhiteImportExportConfig = 7,
    LPRLedShowConfig = 8,
    LPREntryExitSetConfig = 10,
    LPROpenGateConfig = 11,
    LPRAreaSetConfig = 12
};

// What the LED screen shows on one of its lines (code 8).
struct LprLedShowRecord
{
    uint8_t showType = 0; // 0 free parking spaces, 1 amount to pay
    uint8_t lineNumber = 0;
    uint8_t interval = 0; // seconds
    uint8_t reserved = 0;
    int32_t data = 0;
};
static_assert(sizeof(LprLedShowRecord) == 8, "code 8 record");

// Where the camera looks for plates and which it reports; positions in
// 1/8192 of the picture's width (x, widths) or height (y, heights).
struct LprPlateAreaRecord
{
    int32_t cityLetter = 0; // position in the prefix letter sequence
    int32_t province = 0;   // row of the prefix table
    int8_t plateTypeMask = 0;
    int8_t vehicleColorMask = 0;
    int8_t vehicleSizeMask = 0;
    uint8_t unused11 = 0;
    int32_t vehicleBrandMask = 0;
    int32_t lineX1 = 0, lineY1 = 0, lineX2 = 0, lineY2 = 0;
    int32_t areaLeft = 0, areaTop = 0, areaWidth = 0, areaHeight = 0;
    uint8_t unused48[96] = {};
    int32_t maxPlateWidth = 0; // pixels of a picture 1280 pixels wide
    int32_t minPlateWidth = 0;
    uint8_t unused152[4] = {};
};
static_assert(sizeof(LprPlateAreaRecord) == 156, "plate-area record");
static_assert(offsetof(LprPlateAreaRecord, lineX1) == 16 && offsetof(LprPlateAreaRecord, areaLeft) == 32 &&
                  offsetof(LprPlateAreaRecord, maxPlateWidth) == 144,
              "plate-area layout");

// The channel's plate detection record (code 12, configuration type 72)
// holds the plate-area record at this offset.
constexpr int PlateCheckRecordSize = 2736;
constexpr int PlateAreaOffset = 24;

// The camera's automatic gate control (code 6).
struct LprAutoControlGateRecord
{
    uint8_t entry = 0;
    uint8_t exit = 0;
};
static_assert(sizeof(LprAutoControlGateRecord) == 2, "code 6 record");

// Whether the camera watches an entry or an exit, and its name (code 10).
struct LprEntryExitSetRecord
{
    int8_t cameraMode = 0; // 0 entry, 1 exit
    char cameraName[24] = {};
};
static_assert(sizeof(LprEntryExitSetRecord) == 25, "code 10 record");

// The work mode and match rules of the black list, then of the white list
// (code 5).
struct LprBlackWhiteListModeRecord
{
    struct Half
    {
        int8_t kind = 0;
        uint8_t workMode = 0; // 0 close, 1 offline work, 2 always work
        uint8_t matchFlags = 0;
        uint8_t misreadLength = 0;
    };
    Half black;
    Half white;
};
static_assert(sizeof(LprBlackWhiteListModeRecord) == 8, "code 5 record");
