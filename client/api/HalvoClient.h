/*
 * HalvoClient: the flat interface of the device engine, media engine and
 * local data. C-compatible. Every record that crosses this interface has a
 * fixed size and fixed offsets (asserted below); text fields are
 * NUL-terminated UTF-8. The caller owns every buffer it passes.
 */
#ifndef HALVO_CLIENT_H
#define HALVO_CLIENT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#if defined(HalvoClient_BUILDING)
#define HALVO_API __attribute__((visibility("default")))
#else
#define HALVO_API
#endif

#ifdef __cplusplus
#define HALVO_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define HALVO_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* ===== Result codes ===== */
#define HALVO_CLIENT_SUCCESS 1
#define HALVO_CLIENT_ERROR_UNKNOWN 0
#define HALVO_CLIENT_ERROR_INVALID_PARAM (-1)
#define HALVO_CLIENT_ERROR_DEVICE_NOTEXIST (-2)
#define HALVO_CLIENT_ERROR_DEVICE_OFFLINE (-3)
#define HALVO_CLIENT_ERROR_TIMEOUT (-4)
#define HALVO_CLIENT_ERROR_CONNECT_SERVER (-5)
#define HALVO_CLIENT_ERROR_GROUP_NOTEXIST (-6)
#define HALVO_CLIENT_ERROR_PASSWORD (-7)
#define HALVO_CLIENT_ERROR_USER_NOTEXIST (-8)
#define HALVO_CLIENT_ERROR_DEVICE_NAMEHASEXIST (-12)
#define HALVO_CLIENT_ERROR_DEVICE_IPHASEXIST (-13)
#define HALVO_CLIENT_ERROR_GROUP_HASEXIST (-14)
#define HALVO_CLIENT_ERROR_NO_PERMISSION (-15)
#define HALVO_CLIENT_ERROR_WND_NOTPLAYING (-23)
#define HALVO_CLIENT_ERROR_NOT_SUPPORTED (-25)
#define HALVO_CLIENT_ERROR_USER_LOCKED (-27)
#define HALVO_CLIENT_ERROR_USER_BLACKLIST (-28)
#define HALVO_CLIENT_ERROR_VIEW_NAMEHASEXIST (-33)
#define HALVO_CLIENT_ERROR_WND_NOTREGISTERED (-37)
#define HALVO_CLIENT_ERROR_USER_NAMEHASEXIST (-38)
#define HALVO_CLIENT_ERROR_DEVICE_LIMIT (-100)

/* Client types given to Halvo_Client_Init. */
#define HalvoClientType_Torvin 0
#define HalvoClientType_Selvane 1

/*
 * The client callback: category, code, three integers, a data pointer valid
 * only during the call, two further pointer-sized values, and the user data
 * given to Halvo_Client_Init. May be called on any thread.
 */
typedef void (*ClientEventCallback)(int category, int code, int arg1, int arg2, int arg3, intptr_t data, intptr_t arg4,
                                    intptr_t arg5, void *user);

/* ===== Records ===== */
/* (each area adds its public records in its own block below) */

/* ----- records: devices and groups ----- */
/* Protocol family of a device (field Vendor); selects its connector. */
typedef enum VendorType
{
    HalvoVendor_Korvel = 0,
    HalvoVendor_Onvif = 1,
    HalvoVendor_Hikvision = 2,
    HalvoVendor_Dahua = 3,
    HalvoVendor_KorvelVariant8 = 8,
    HalvoVendor_KorvelVariant9 = 9,
    HalvoVendor_KorvelVariant10 = 10
} VendorType;

/* How a device is reached (field LoginType). */
typedef enum LoginType
{
    HalvoLogin_SearchKnown = -1, /* added by key from a network search; an address login */
    HalvoLogin_Address = 0,      /* IPv4 address or host name in Address */
    HalvoLogin_CloudSerial = 2,  /* cloud serial number in CloudID */
    HalvoLogin_Uuid = 4,         /* UUID in CloudID */
    HalvoLogin_IPv6 = 5,         /* IPv6 address in Address */
    HalvoLogin_Domain = 6        /* domain name in Address */
} LoginType;

/* Kind of device (field DeviceType). */
typedef enum DeviceType
{
    HalvoDevice_DVR = 0,
    HalvoDevice_NVR = 1,
    HalvoDevice_IPC = 2
} DeviceType;

#define HALVO_DEVICE_DEFAULT_PORT 34567
#define HALVO_DEVICE_STATUS_BLOCK_SIZE 232

/* One device. Fields marked "run time" are never stored. */
typedef struct Halvo_DeviceInfo
{
    int32_t ID;
    int32_t GroupID; /* 0: the default group */
    char Name[64];
    char Address[64];
    char UserName[64];
    char Password[64]; /* in clear while in memory only */
    char MAC[32];
    char CloudID[64]; /* cloud serial, or UUID for login type 4 */
    int32_t Port;
    int32_t AnalogChan;
    int32_t DigitalChan;
    int32_t AlarmInputChan;
    int32_t AlarmChan;
    int32_t LoginResult; /* run time */
    int32_t LoginType;
    int32_t LoginHandle; /* run time; 0 or less: not logged in */
    int32_t DeviceType;
    int32_t Vendor;
    int32_t LoginMode;
    int32_t IsCloudDevice;    /* run time */
    int32_t AuxLoginHandle;   /* run time */
    int32_t AlarmLoginHandle; /* run time */
    int32_t UpgradeHandle;    /* run time */
    int32_t StatusInfo;       /* run time: token of the 232-byte status block inside the library, 0 for none */
    char DeviceText[64];      /* run time */
    int32_t RefCount;         /* run time */
    uint8_t Released;         /* run time */
    uint8_t Reserved[3];
} Halvo_DeviceInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_DeviceInfo) == 496, "Halvo_DeviceInfo is 496 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, Name) == 8, "Name at 8");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, Address) == 72, "Address at 72");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, UserName) == 136, "UserName at 136");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, Password) == 200, "Password at 200");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, MAC) == 264, "MAC at 264");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, CloudID) == 296, "CloudID at 296");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, Port) == 360, "Port at 360");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, LoginResult) == 380, "LoginResult at 380");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, LoginType) == 384, "LoginType at 384");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, LoginHandle) == 388, "LoginHandle at 388");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, DeviceType) == 392, "DeviceType at 392");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, Vendor) == 396, "Vendor at 396");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, LoginMode) == 400, "LoginMode at 400");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, IsCloudDevice) == 404, "IsCloudDevice at 404");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, AuxLoginHandle) == 408, "AuxLoginHandle at 408");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, AlarmLoginHandle) == 412, "AlarmLoginHandle at 412");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, UpgradeHandle) == 416, "UpgradeHandle at 416");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, StatusInfo) == 420, "StatusInfo at 420");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, DeviceText) == 424, "DeviceText at 424");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, RefCount) == 488, "RefCount at 488");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceInfo, Released) == 492, "Released at 492");

/* One device group; group 0 ("Default Group") exists only in memory. */
typedef struct Halvo_DeviceGroupInfo
{
    int32_t ID;
    char Name[64];
} Halvo_DeviceGroupInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_DeviceGroupInfo) == 68, "Halvo_DeviceGroupInfo is 68 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_DeviceGroupInfo, Name) == 4, "group Name at 4");
/* ----- end records: devices and groups ----- */

/* ----- records: users ----- */
/* Rights of a user account (field Right), one bit each. */
typedef enum UserRight
{
    HalvoRight_Monitor = 1 << 0,
    HalvoRight_Playback = 1 << 1,
    HalvoRight_PTZ = 1 << 2,
    HalvoRight_DeviceConfig = 1 << 3,
    HalvoRight_DeviceManager = 1 << 4,
    HalvoRight_ClientLog = 1 << 5,
    HalvoRight_AlarmConfig = 1 << 6,
    HalvoRight_Emap = 1 << 7,
    HalvoRight_ClientConfig = 1 << 8,
    HalvoRight_Record = 1 << 9
} UserRight;

#define HALVO_USER_ACCOUNT_LOCAL 0
#define HALVO_USER_ACCOUNT_CLOUD 1

/* One user account, and the logged-in user. */
typedef struct Halvo_UserInfo
{
    int32_t ID;
    char Name[64];
    char Password[64];   /* in clear while in memory only */
    int32_t AccountType; /* 0 local, 1 cloud */
    int32_t Type;        /* 0 the first-run superuser, 1 accounts added later */
    int32_t Right;       /* UserRight bits */
} Halvo_UserInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_UserInfo) == 144, "Halvo_UserInfo is 144 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_UserInfo, Name) == 4, "user Name at 4");
HALVO_STATIC_ASSERT(offsetof(Halvo_UserInfo, Password) == 68, "user Password at 68");
HALVO_STATIC_ASSERT(offsetof(Halvo_UserInfo, AccountType) == 132, "AccountType at 132");
HALVO_STATIC_ASSERT(offsetof(Halvo_UserInfo, Type) == 136, "Type at 136");
HALVO_STATIC_ASSERT(offsetof(Halvo_UserInfo, Right) == 140, "Right at 140");
/* ----- end records: users ----- */

/* ----- records: network search, record files and logs ----- */
/* One device found by a network search (424 bytes). The network words are the
 * device's own settings, carried from the search to an address change. */
typedef struct Halvo_LanDeviceInfo
{
    char HostName[64];
    char IP[16]; /* dotted IPv4 text */
    char Mask[16];
    char Gateway[16];
    char SerialNo[32]; /* serial number, or the id derived from the MAC */
    char SerialSpill[32];
    char MAC[32]; /* six colon-separated hex pairs */
    int32_t TcpPort;
    int32_t NetWord2;
    int32_t NetWord1;
    int32_t NetWord3;
    int32_t NetWord4;
    int32_t NetWord5;
    int32_t NetWord6;
    int32_t NetWord7;
    uint8_t NetFlag;
    uint8_t Reserved0[3];
    int32_t Vendor; /* VendorType of the found device */
    int32_t Extra;
    uint8_t Reserved1[4];
    char Text1[32];
    char Text2[64];
    char Text3[64];
    uint8_t Reserved2[8];
} Halvo_LanDeviceInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_LanDeviceInfo) == 424, "Halvo_LanDeviceInfo is 424 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_LanDeviceInfo, SerialNo) == 112, "SerialNo at 112");
HALVO_STATIC_ASSERT(offsetof(Halvo_LanDeviceInfo, MAC) == 176, "MAC at 176");
HALVO_STATIC_ASSERT(offsetof(Halvo_LanDeviceInfo, TcpPort) == 208, "TcpPort at 208");
HALVO_STATIC_ASSERT(offsetof(Halvo_LanDeviceInfo, NetWord5) == 228, "NetWord5 at 228");
HALVO_STATIC_ASSERT(offsetof(Halvo_LanDeviceInfo, NetFlag) == 240, "NetFlag at 240");
HALVO_STATIC_ASSERT(offsetof(Halvo_LanDeviceInfo, Vendor) == 244, "Vendor at 244");
HALVO_STATIC_ASSERT(offsetof(Halvo_LanDeviceInfo, Text1) == 256, "Text1 at 256");
HALVO_STATIC_ASSERT(offsetof(Halvo_LanDeviceInfo, Text2) == 288, "Text2 at 288");
HALVO_STATIC_ASSERT(offsetof(Halvo_LanDeviceInfo, Text3) == 352, "Text3 at 352");

/* One record file of a device or a local recording (160 bytes). */
typedef struct Halvo_RecordInfo
{
    int32_t DeviceID;
    int32_t Channel;
    int32_t Window;
    int32_t IsDeviceFile; /* 1 device file, 0 local file */
    int32_t Source[4];    /* file attributes taken over from the record query */
    char FileName[112];
    int64_t StartTime; /* seconds since 1970 */
    int64_t EndTime;
} Halvo_RecordInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_RecordInfo) == 160, "Halvo_RecordInfo is 160 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_RecordInfo, FileName) == 32, "FileName at 32");
HALVO_STATIC_ASSERT(offsetof(Halvo_RecordInfo, StartTime) == 144, "StartTime at 144");
/* ----- end records: network search, record files and logs ----- */

/* ----- records: recording settings and schedules ----- */
#define HALVO_SELVANE_SLOTS 36

/* One recording slot of the schedule program (456 bytes). */
typedef struct Halvo_SelvaneDeviceInfo
{
    int32_t ID;       /* slot number, 1 to 36 */
    int32_t DeviceID; /* -1 in an empty slot */
    char Name[64];
    char Address[64];
    int32_t Port;
    char CloudID[64];
    char MAC[32];
    char UserName[64];
    char Password[64];     /* plain when passed in; the stored cipher text once read back */
    int32_t RecordChannel; /* 0-based; -1 in an empty slot */
    char ChannelName[64];
    int32_t StreamType; /* above 0: the sub stream */
    int32_t DeviceType;
    int32_t LoginType;
    int32_t VendorType;
    int32_t RecordLen;
    int32_t AlarmRecordLen;
} Halvo_SelvaneDeviceInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_SelvaneDeviceInfo) == 456, "Halvo_SelvaneDeviceInfo is 456 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, Name) == 8, "Name at 8");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, Address) == 72, "Address at 72");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, Port) == 136, "Port at 136");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, CloudID) == 140, "CloudID at 140");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, MAC) == 204, "MAC at 204");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, UserName) == 236, "UserName at 236");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, Password) == 300, "Password at 300");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, RecordChannel) == 364, "RecordChannel at 364");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, ChannelName) == 368, "ChannelName at 368");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, StreamType) == 432, "StreamType at 432");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneDeviceInfo, AlarmRecordLen) == 452, "AlarmRecordLen at 452");

#define HALVO_SELVANE_PERIODS 6
#define HALVO_SELVANE_SCHEDULE_BIT 4 /* RecordType bit of scheduled recording */

/* One recording period of a day: RecordType bits, start and end in seconds
 * since local midnight. */
typedef struct SelvanePeriod
{
    int32_t RecordType;
    int32_t StartTime;
    int32_t EndTime;
} SelvanePeriod;

/* The periods of one weekday (76 bytes). */
typedef struct SelvaneDayPlan
{
    int32_t PeriodNum; /* stored and returned unchanged */
    SelvanePeriod Periods[HALVO_SELVANE_PERIODS];
} SelvaneDayPlan;

HALVO_STATIC_ASSERT(sizeof(SelvaneDayPlan) == 76, "SelvaneDayPlan is 76 bytes");
HALVO_STATIC_ASSERT(offsetof(SelvaneDayPlan, Periods) == 4, "RecordType of period 0 at 4");

/* The weekly periods of one device channel (540 bytes); Days[0] is Sunday. */
typedef struct Halvo_SelvaneTimeInfo
{
    int32_t DeviceID;
    int32_t Channel;
    SelvaneDayPlan Days[7];
} Halvo_SelvaneTimeInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_SelvaneTimeInfo) == 540, "Halvo_SelvaneTimeInfo is 540 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneTimeInfo, Days) == 8, "day 0 at 8");

/* The recording schedule of one live window (24 bytes). Begin and End both 0:
 * the whole day; otherwise Begin to End, both included. */
typedef struct Halvo_SelvaneInfo
{
    int32_t Wnd;
    uint8_t Enable;
    uint8_t Reserved;
    int16_t DaysOfWeek;
    int32_t Begin;
    int32_t End;
    uint8_t bDaysWeek; /* every day */
    uint8_t bMon;
    uint8_t bTue;
    uint8_t bWedn;
    uint8_t bThur;
    uint8_t bFri;
    uint8_t bSat;
    uint8_t bSun;
} Halvo_SelvaneInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_SelvaneInfo) == 24, "Halvo_SelvaneInfo is 24 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneInfo, DaysOfWeek) == 6, "DaysOfWeek at 6");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneInfo, Begin) == 8, "Begin at 8");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneInfo, bDaysWeek) == 16, "bDaysWeek at 16");
HALVO_STATIC_ASSERT(offsetof(Halvo_SelvaneInfo, bSun) == 23, "bSun at 23");

#define HALVO_RECORD_DISKS_MAX 16
#define HALVO_RECORD_DISK_TEXT 256

/* The main program's record settings. A disk is a configured folder. */
typedef struct Halvo_RecordSettings
{
    int32_t LeaveSpace;  /* MiB to keep free on a recording disk */
    int32_t PackageTime; /* minutes of one recording file */
    uint8_t IsCover;     /* overwrite the oldest recordings when the disks are full */
    uint8_t Reserved[3];
    int32_t DiskCount; /* entries of Disks in use, at most HALVO_RECORD_DISKS_MAX */
    char Disks[HALVO_RECORD_DISKS_MAX][HALVO_RECORD_DISK_TEXT];
} Halvo_RecordSettings;

HALVO_STATIC_ASSERT(sizeof(Halvo_RecordSettings) == 16 + HALVO_RECORD_DISKS_MAX * HALVO_RECORD_DISK_TEXT,
                    "Halvo_RecordSettings is 4112 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_RecordSettings, Disks) == 16, "Disks at 16");
/* ----- end records: recording settings and schedules ----- */

/* ----- records: projects and views ----- */
#define HALVO_PROJECT_WINDOWS 64

/* One window of a tour or view project: the channel it shows. */
typedef struct ProjectWindow
{
    uint8_t Valid; /* 1: the window shows the channel, 0: it stays empty */
    uint8_t Reserved[3];
    int32_t DeviceID;
    int32_t Channel;
    int32_t Stream;
} ProjectWindow;

HALVO_STATIC_ASSERT(sizeof(ProjectWindow) == 16, "ProjectWindow is 16 bytes");
HALVO_STATIC_ASSERT(offsetof(ProjectWindow, DeviceID) == 4, "ProjectWindow.DeviceID at 4");
HALVO_STATIC_ASSERT(offsetof(ProjectWindow, Stream) == 12, "ProjectWindow.Stream at 12");

/* One tour: a page of windows shown for StayTime seconds. */
typedef struct Halvo_ProjectInfo
{
    int32_t Index; /* assigned by the store: 1, 2, ... */
    char Name[64];
    int32_t StayTime;
    ProjectWindow Windows[HALVO_PROJECT_WINDOWS];
    int32_t WindowMode;
} Halvo_ProjectInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_ProjectInfo) == 1100, "Halvo_ProjectInfo is 1100 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_ProjectInfo, Name) == 4, "Halvo_ProjectInfo.Name at 4");
HALVO_STATIC_ASSERT(offsetof(Halvo_ProjectInfo, StayTime) == 68, "Halvo_ProjectInfo.StayTime at 68");
HALVO_STATIC_ASSERT(offsetof(Halvo_ProjectInfo, Windows) == 72, "Halvo_ProjectInfo.Windows at 72");
HALVO_STATIC_ASSERT(offsetof(Halvo_ProjectInfo, WindowMode) == 1096, "Halvo_ProjectInfo.WindowMode at 1096");

/* One view project: a saved layout of the live-view page. */
typedef struct Halvo_ViewProjectInfo
{
    int32_t Index; /* assigned by the store: 1, 2, ... */
    char Name[64];
    int32_t Reserved;
    int32_t WindowMode;
    ProjectWindow Windows[HALVO_PROJECT_WINDOWS]; /* slot i: i-th window from the first of the saved page */
} Halvo_ViewProjectInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_ViewProjectInfo) == 1100, "Halvo_ViewProjectInfo is 1100 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_ViewProjectInfo, Name) == 4, "Halvo_ViewProjectInfo.Name at 4");
HALVO_STATIC_ASSERT(offsetof(Halvo_ViewProjectInfo, WindowMode) == 72, "Halvo_ViewProjectInfo.WindowMode at 72");
HALVO_STATIC_ASSERT(offsetof(Halvo_ViewProjectInfo, Windows) == 76, "Halvo_ViewProjectInfo.Windows at 76");
/* ----- end records: projects and views ----- */

/* ----- records: media ----- */
/* Picture adjustment of a play window (16 bytes); each value 0..128, 64 neutral. */
typedef struct Halvo_ColorInfo
{
    int32_t Brightness;
    int32_t Contrast;
    int32_t Saturation;
    int32_t Hue;
} Halvo_ColorInfo;

HALVO_STATIC_ASSERT(sizeof(Halvo_ColorInfo) == 16, "Halvo_ColorInfo is 16 bytes");
/* ----- end records: media ----- */

/* ----- records: logs ----- */
/* One operation or alarm log entry (376 bytes). LogType 0 operation, 1 alarm;
 * for alarm entries AlarmState is 0 at the start and non-zero at the stop. */
typedef struct Halvo_LogInfo
{
    int32_t LogType;
    int32_t SubLogType;
    int32_t Year;
    int32_t Month;
    int32_t Day;
    int32_t Reserved1;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    int32_t Reserved2;
    int32_t DeviceID;
    int32_t ChannelID;
    char DeviceName[64];
    int32_t Status;
    char Info[256];
    int32_t AlarmState;
} Halvo_LogInfo;
HALVO_STATIC_ASSERT(sizeof(Halvo_LogInfo) == 376, "Halvo_LogInfo is 376 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, Hour) == 24, "Halvo_LogInfo.Hour");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, DeviceID) == 40, "Halvo_LogInfo.DeviceID");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, DeviceName) == 48, "Halvo_LogInfo.DeviceName");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, Status) == 112, "Halvo_LogInfo.Status");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, Info) == 116, "Halvo_LogInfo.Info");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, AlarmState) == 372, "Halvo_LogInfo.AlarmState");
/* ----- end records: logs ----- */

/* ----- records: face detection ----- */
/* One detected face (4764 bytes). Rectangles are pixels of the picture the
 * face was found in (right and bottom exclusive); an attribute above 0 means
 * present. Points are X then Y. The last 4096 bytes travel with the record. */
typedef struct Halvo_AIFaceInfo_CV_Face {
    int32_t CV_Rect_left;
    int32_t CV_Rect_top;
    int32_t CV_Rect_right;
    int32_t CV_Rect_bottom;
    float CV_Rect_score;
    int32_t points_count;
    int32_t yaw;
    int32_t pitch;
    int32_t roll;
    int32_t eye_dist;
    int32_t FaceID;
    int32_t CV_Attribute_glasses;
    int32_t CV_Attribute_male;
    int32_t CV_Attribute_smiling;
    int32_t CV_Attribute_hat;
    int32_t CV_Attribute_age;
    int32_t CV_Attribute_glasses_count;
    int32_t CV_Attribute_male_count;
    float points_array[12];       /* 6 points */
    float points_wholearray[136]; /* 68 points */
    float score;
    uint8_t Carried[4096];
} Halvo_AIFaceInfo_CV_Face;
HALVO_STATIC_ASSERT(sizeof(Halvo_AIFaceInfo_CV_Face) == 4764, "Halvo_AIFaceInfo_CV_Face is 4764 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_AIFaceInfo_CV_Face, CV_Rect_score) == 16, "Halvo_AIFaceInfo_CV_Face.CV_Rect_score");
HALVO_STATIC_ASSERT(offsetof(Halvo_AIFaceInfo_CV_Face, points_count) == 20, "Halvo_AIFaceInfo_CV_Face.points_count");
HALVO_STATIC_ASSERT(offsetof(Halvo_AIFaceInfo_CV_Face, CV_Attribute_glasses) == 44,
                    "Halvo_AIFaceInfo_CV_Face.CV_Attribute_glasses");
HALVO_STATIC_ASSERT(offsetof(Halvo_AIFaceInfo_CV_Face, CV_Attribute_age) == 60,
                    "Halvo_AIFaceInfo_CV_Face.CV_Attribute_age");
HALVO_STATIC_ASSERT(offsetof(Halvo_AIFaceInfo_CV_Face, CV_Attribute_male_count) == 68,
                    "Halvo_AIFaceInfo_CV_Face.CV_Attribute_male_count");
HALVO_STATIC_ASSERT(offsetof(Halvo_AIFaceInfo_CV_Face, points_array) == 72, "Halvo_AIFaceInfo_CV_Face.points_array");
HALVO_STATIC_ASSERT(offsetof(Halvo_AIFaceInfo_CV_Face, points_wholearray) == 120,
                    "Halvo_AIFaceInfo_CV_Face.points_wholearray");
HALVO_STATIC_ASSERT(offsetof(Halvo_AIFaceInfo_CV_Face, score) == 664, "Halvo_AIFaceInfo_CV_Face.score");
HALVO_STATIC_ASSERT(offsetof(Halvo_AIFaceInfo_CV_Face, Carried) == 668, "Halvo_AIFaceInfo_CV_Face.Carried");
/* ----- end records: face detection ----- */

/* ===== Exports ===== */

/* ----- exports: lifecycle ----- */
/*
 * The per-window draw callback (kind 0 of Halvo_Client_RegisterAllCallback),
 * called on the decoding thread for every decoded frame of a play window
 * whose number / 64 is its slot: port = the play-window number, dc = the
 * frame's painting context, window = the native window handle, the picture
 * size in pixels, frames per second, kilobits per second, the user data.
 */
typedef int (*WindowDrawCallback)(int port, void *dc, void *window, int pictureWidth, int pictureHeight, int frameRate,
                                  int bitRate, void *user);

/*
 * Starts the library (the first argument is not used). A second call only
 * replaces the callback, the user data and the client type. Returns 0.
 */
HALVO_API int Halvo_Client_Init(int reserved, ClientEventCallback callback, void *user, int clientType);
/*
 * Stops the library; waits at most 10 s for a running device search, and for
 * a load of the user's data that runs. Returns 0; -1 and nothing stopped when
 * called from inside the client callback, whose thread the stop would wait
 * for. Exports that hand work to the library's threads (those below that say
 * so, and every export that opens, closes or changes video, tours and alarm
 * linkage) answer -1 before Init and after UnInit and start nothing.
 */
HALVO_API int Halvo_Client_UnInit(void);
/*
 * Kind 0: draw callback (a WindowDrawCallback) for slot index 0 to 3; kinds 1
 * and 2 are kept and never called; other kinds do nothing. Returns 1.
 */
HALVO_API int Halvo_Client_RegisterAllCallback(int kind, int index, void *callback, void *user);
/* ----- end exports: lifecycle ----- */

/* ----- exports: data center ----- */
/* Alarm settings of one alarm type (304 bytes); Type equals the entry's index.
 * SoundFile empty: the default sound of the type in the current language. */
typedef struct AlarmTypeSetting {
    int32_t Type;
    uint8_t Enable;
    uint8_t Sound;
    uint8_t MaxWnd;
    uint8_t WndAlarmTip;
    uint8_t CatchPicEnable;
    uint8_t RecordEnable;
    uint8_t ShowVideo;
    uint8_t Reserved1;
    int32_t ShowTime;
    int32_t RecordTime;
    int32_t CatchPicNum;
    int32_t IgnoredSecond;
    int32_t _nBeginTime; /* seconds of the day */
    int32_t _nEndTime;
    int32_t Reserved2; /* carried, never stored */
    int32_t PTZType;   /* 0 none, 1 preset, 2 cruise */
    int32_t PTZParam;
    char SoundFile[256];
} AlarmTypeSetting;
HALVO_STATIC_ASSERT(sizeof(AlarmTypeSetting) == 304, "AlarmTypeSetting is 304 bytes");
HALVO_STATIC_ASSERT(offsetof(AlarmTypeSetting, ShowTime) == 12, "AlarmTypeSetting.ShowTime");
HALVO_STATIC_ASSERT(offsetof(AlarmTypeSetting, PTZType) == 40, "AlarmTypeSetting.PTZType");
HALVO_STATIC_ASSERT(offsetof(AlarmTypeSetting, SoundFile) == 48, "AlarmTypeSetting.SoundFile");

#define HALVO_ALARM_TYPES 11
/* The alarm settings of one device channel (3352 bytes). */
typedef struct AlarmTypeSettings {
    int32_t DevID;
    int32_t Channel;
    AlarmTypeSetting Entries[HALVO_ALARM_TYPES];
} AlarmTypeSettings;
HALVO_STATIC_ASSERT(sizeof(AlarmTypeSettings) == 3352, "AlarmTypeSettings is 3352 bytes");
HALVO_STATIC_ASSERT(offsetof(AlarmTypeSettings, Entries) == 8, "AlarmTypeSettings entries at 8");

/* The settings of a device channel: 1 (the stored ones, or the defaults when
 * none are stored, DevID and Channel set, empty sound files replaced by the
 * default sound), -2 for a null record. */
HALVO_API int Halvo_Client_GetDeviceAlarmSettingConfig(int deviceId, int channel, AlarmTypeSettings *settings);
/* Stores the settings of a device channel: 1 once its rows are written, 0
 * otherwise (the settings the library serves stay as they were). */
HALVO_API int Halvo_Client_SetDeviceAlarmSettingConfig(int deviceId, int channel, const AlarmTypeSettings *settings);
/* The same by live window (its device channel): Set answers 1, or -1 for a
 * window that is not registered, 0 when the settings could not be stored; Get
 * answers 1 and copies device, channel and per type the Type, Enable, Sound,
 * MaxWnd and SoundFile fields, -2 for a null record or an unregistered
 * window, -1 when nothing is stored for the channel. */
HALVO_API int Halvo_Client_SetAlarmSettings(int window, const AlarmTypeSettings *settings);
HALVO_API int Halvo_Client_GetAlarmSettings(int window, AlarmTypeSettings *settings);
/* ----- end exports: data center ----- */

/* ----- exports: devices, groups and network search ----- */
/*
 * Device keys are the cloud serial, "_" and the MAC text. Lists go into a
 * caller array whose capacity *count gives; *count is overwritten with the
 * number copied. All calls are synchronous unless said otherwise. Text fields
 * of a record handed in are cut to their field and terminated like every
 * text. A local account's store keeps device passwords of at most 31 bytes:
 * adding or editing a device with a longer one answers
 * HALVO_CLIENT_ERROR_PASSWORD and changes nothing.
 */

/* New network settings for a found device (588 bytes): the search entry with
 * the new IP, mask, gateway and port, the device's user name and password,
 * this computer's MAC text and a flag (1: ordered by the client). */
typedef struct Halvo_AddressChange
{
    Halvo_LanDeviceInfo Lan;
    char UserName[64];
    char Password[64];
    char HostMac[32];
    int32_t Flag;
} Halvo_AddressChange;
HALVO_STATIC_ASSERT(sizeof(Halvo_AddressChange) == 588, "Halvo_AddressChange is 588 bytes");

/* Groups in store order; -1 for a null buffer or a capacity below 1. */
HALVO_API int Halvo_Client_GetGroupList(Halvo_DeviceGroupInfo *groups, int *count);
/* The new group ID; -1 for a null name or a name that exists. */
HALVO_API int Halvo_Client_AddGroup(const char *name);
HALVO_API int Halvo_Client_EditGroup(int unused1, int unused2);
/* 1 removed, 0 not. */
HALVO_API int Halvo_Client_RemoveGroup(int groupId);
HALVO_API int Halvo_Client_RemoveGroupByName(const char *name);
/* 1, or 0 when there is no such group. */
HALVO_API int Halvo_Client_GetGroupInfo(int groupId, Halvo_DeviceGroupInfo *group);
/* The devices of a group in store order; -1 for a null buffer or a capacity below 1. */
HALVO_API int Halvo_Client_GetLocalDeviceList(int groupId, Halvo_DeviceInfo *devices, int *count);
/* Not supported: -25. */
HALVO_API int Halvo_Client_GetCloudDeviceList(int unused1, int unused2);
/* 1, or -2 when there is no such device. */
HALVO_API int Halvo_Client_GetDeviceInfo(int deviceId, Halvo_DeviceInfo *device);
/* 1, or 0 when no device has the key. */
HALVO_API int Halvo_Client_GetDeviceByID(const char *key, Halvo_DeviceInfo *device);
HALVO_API int Halvo_Client_GetDeviceByCloudID(const char *cloudId, Halvo_DeviceInfo *device);
/* 1, or 0 at the end; one walk at a time. */
HALVO_API int Halvo_Client_GetFirstDevice(Halvo_DeviceInfo *device, int unused);
HALVO_API int Halvo_Client_GetNextDevice(Halvo_DeviceInfo *device, int unused);
/* Write the device table to, or read devices from, folder + "/devices.backup". 0 or -1. */
HALVO_API int Halvo_Client_ExportDevicesDB(const char *folder);
HALVO_API int Halvo_Client_ImportDevicesDB(const char *folder);
/* 1 removed, 0 not; a logged-in device is logged out first (at most 5 s). */
HALVO_API int Halvo_Client_RemoveDeviceByID(const char *key);
/* Removes every device, without cloud calls. 1. */
HALVO_API int Halvo_Client_RemoveAllDevice(void);
/* Configuration read or write of the device at a position in store order,
 * straight through its connector: the connector's result, -1 for a null
 * buffer (read), -2 no device there, -3 not logged in, 0 no connector. */
HALVO_API int Halvo_Client_DevGetConfig(int position, int command, void *buffer, int size);
HALVO_API int Halvo_Client_DevSetConfig(int position, int command, void *buffer, int size);
/* The new device ID or a negative result (-100 at the device limit). */
HALVO_API int Halvo_Client_AddDeviceByIP(const char *address, int port, const char *userName, const char *password,
                                         int vendor, const char *name, int groupId, int analogChannels, int deviceType,
                                         uint8_t check);
HALVO_API int Halvo_Client_AddDeviceByID(const char *key, const char *userName, const char *password, int vendor,
                                         const char *name, int groupId);
HALVO_API int Halvo_Client_AddDeviceByUUID(const char *uuid, const char *userName, const char *password, int unused,
                                           const char *name, int groupId);
/* 0 done, or a negative result (-13: another device has the new address). */
HALVO_API int Halvo_Client_EditDevice(int deviceId, const Halvo_DeviceInfo *device);
/* 1, or 0 when no device has the key (all three texts are required). */
HALVO_API int Halvo_Client_EditDeviceByID(const char *key, const char *userName, const char *password, const char *name,
                                          int unused);
/* Waits for the logout of a logged-in device. */
HALVO_API int Halvo_Client_RemoveDevice(int deviceId);
/* Asynchronous: login (flag set) or logout (clear); the outcome arrives as
 * events. 1; -1 without the library started. */
HALVO_API int Halvo_Client_DeviceLoginOrLogout(int deviceId, uint8_t login);
/* Searches the local network on the calling thread, which it blocks for the
 * time-out (milliseconds): *count is the room of the array on entry and the
 * number of devices written on return. Every device found is kept for
 * Halvo_Client_GetLanDeviceInfo; without includeKnown the devices already in
 * the device list are not written. mode 1 asks only the maker's devices
 * (over IPv6 too), mode 0 also Dahua and ONVIF devices. 0; -1 without the
 * library started. */
HALVO_API int Halvo_Client_SearchDevice(Halvo_LanDeviceInfo *entries, int *count, uint8_t includeKnown, int timeoutMs,
                                        int mode);
/* Changes the network settings of the found device of the key without a
 * login: the connector's result (negative: failed); 0 or -1 when no search
 * entry has the key or the library is not started. The changed entry is
 * stored again on success. */
HALVO_API int Halvo_Client_ModifyIPWithoutLogin(const char *key, const char *ip, int port, const char *mask,
                                                const char *gateway, const char *userName, const char *password);
/* The stored search entry of the key: 1, or 0. */
HALVO_API int Halvo_Client_GetLanDeviceInfo(const char *key, Halvo_LanDeviceInfo *entry);
/* Asynchronous: propose a free address (event (1,15)); change the device's
 * address (event (1,16)). The record must stay valid until the event. 1; -1
 * without the library started. */
HALVO_API int Halvo_Client_GetAutoGetAddress(int deviceId, Halvo_AddressChange *change);
HALVO_API int Halvo_Client_ModifyDeviceIP(int deviceId, Halvo_AddressChange *change);
/* Switches the automatic address correction before logins: 1, or 0 without the library started. */
HALVO_API int Halvo_Client_EnableAutoModDeviceIP(uint8_t enable);
HALVO_API int Halvo_Client_SetAutoModifyIP(uint8_t enable);
HALVO_API int Halvo_Client_TestIP(int unused);
/* ----- end exports: devices, groups and network search ----- */

/* ----- exports: users, login, cloud ----- */
/* The longest password, in bytes, that the user store keeps whole. */
#define HALVO_USER_PASSWORD_MAX_BYTES 31
/* Local users: 1, or 0 at the end or for a null buffer. The password field
 * is filled only for the superuser's login, who edits users; any other login
 * reads it empty. */
HALVO_API int Halvo_Client_GetFirstUser(Halvo_UserInfo *user);
HALVO_API int Halvo_Client_GetNextUser(Halvo_UserInfo *user);
/* -1 null text, -38 name exists, -7 a password longer than the 31 bytes that
 * the user store keeps whole, else the store's result. */
HALVO_API int Halvo_Client_AddUser(const char *name, const char *password, int rights);
/* -1 null, -8 no such user, else the store's result. */
HALVO_API int Halvo_Client_RemoveUser(const char *name);
/* -1 null text, -7 a password longer than 31 bytes, else the data center's result (-8, -38). */
HALVO_API int Halvo_Client_EditUser(const char *name, const char *newName, const char *newPassword, int rights);
/* 1 when a local user has the name, else 0. */
HALVO_API int Halvo_Client_CheckUserExist(const char *name);
/* 1 when the logged-in user has the right bit (0 to 31), else 0; any other number holds no right. */
HALVO_API int Halvo_Client_GetUserPower(int bit);
HALVO_API int Halvo_Client_AddDeviceToUser(int unused1, int unused2);
HALVO_API int Halvo_Client_RemoveDeviceFromUser(int unused1, int unused2);
/* 1, or -1 for a null buffer. */
HALVO_API int Halvo_Client_GetLoginedUser(Halvo_UserInfo *user);
/*
 * Account type 0 local, 1 cloud (server: the cloud server's address; blocks
 * while the cloud answers); 2 not supported (-25); others 0. 1 on success,
 * else a negative result; -1 without the library started. Loads the user's
 * data (event (3,21) at the end). Each user name has a folder of its own.
 */
HALVO_API int Halvo_Client_UserLogin(const char *name, const char *password, int accountType, const char *server);
/*
 * After three failed local logins of a name, each further attempt of it
 * waits before it is checked: 1 s, then twice as long after each failure,
 * at most 30 s; a successful login ends the waits. The milliseconds the next
 * local login of the name would wait now (0: none), or -1 for a null name.
 */
HALVO_API int Halvo_Client_GetLoginWait(const char *name);
/* Fixed answers: 0x8F and 3. */
HALVO_API int Halvo_Client_GetVendorCap(void);
HALVO_API int Halvo_Client_GetPlatformCap(void);

/* Update check (1184 bytes); the caller puts its version into Version. */
typedef struct Halvo_UpdateInfo
{
    char Version[32];
    char DownPath[128];
    char UpdateTip[1024];
} Halvo_UpdateInfo;
HALVO_STATIC_ASSERT(sizeof(Halvo_UpdateInfo) == 1184, "Halvo_UpdateInfo is 1184 bytes");
/* -1 for a null record or a failed exchange, else the answer's flag. */
HALVO_API int Halvo_Client_CheckAppUpdate(Halvo_UpdateInfo *info);
/* ----- end exports: users, login, cloud ----- */

/* ----- exports: windows, live view, tours and views ----- */
/* Windows 0-255 are live windows, 256 and above playback windows. Every
 * operation that opens, closes or changes video posts its work and returns at
 * once; the answers come as client events. Those operations (and the tours,
 * alarm linkage, colour and picture size) answer -1 without the library
 * started. */

/* kind 0: register a live window, 1: a playback window; window: a native
 * window handle (WId). Returns 0. */
HALVO_API int Halvo_Client_CreatePlayWindow(int window, intptr_t nativeWindow, int kind);
/* Opens the device channel in the live window; with keep 0 a window that
 * shows live video is closed first. Events (2,0), (3,0) or (3,1), (3,7). Returns 1. */
HALVO_API int Halvo_Client_StartPreview(int deviceId, int window, int channel, int streamType, uint8_t keep);
HALVO_API int Halvo_Client_StopPreviewByWnd(int window);
/* Closes the device channel in every window that shows it. Returns 1. */
HALVO_API int Halvo_Client_StopPreview(int deviceId, int channel);
/* Channel 0 of the n-th device in the n-th live window. Returns 1. */
HALVO_API int Halvo_Client_StartPreviewAll(int streamType);
HALVO_API int Halvo_Client_IsWindowPlaying(int window);
/* -1 for a null output, HALVO_CLIENT_ERROR_WND_NOTREGISTERED for an unknown
 * window; else 1 while it plays, 0 when idle. */
HALVO_API int Halvo_Client_GetWndChannelInfo(int window, int *deviceId, int *channel);
/* HALVO_CLIENT_ERROR_WND_NOTPLAYING, or the play state. */
HALVO_API int Halvo_Client_GetPlayStatus(int window, int *playType);
/* Digital zoom: the rectangle in 8192 x 8192 units of the window. */
HALVO_API int Halvo_Client_DisplayRegion(int window, int x1, int y1, int x2, int y2, int width, int height,
                                         uint8_t enable);
HALVO_API int Halvo_Client_GetVideoSize(int window, int *width, int *height);
/* The player's own rendering on (flag 1) or off for windows first..end-1, or
 * only first when end is -1; numbers outside the play windows that exist are
 * left out. 1. */
HALVO_API int Halvo_Client_SetPlayRenderStatus(int firstWindow, int endWindow, int flag);
/* 1 (least delay) .. 7 (smoothest). */
HALVO_API int Halvo_Client_SetFluencylevel(int level);
HALVO_API int Halvo_Client_IsSupportOpenGL(void);
HALVO_API int Halvo_Client_AlarmDraw(int channelIndex);
HALVO_API int Halvo_Client_SendPTZCommand(int window, int command, int speed, int value);

/* Snapshots as BMP; without a path the file goes into the capture folder,
 * named after the time. Event (3,2) with the path (data 0 when it failed). */
HALVO_API int Halvo_Client_CaptureByWnd(int window, int unused, const char *path);
HALVO_API int Halvo_Client_CaptureByChannel(int deviceId, int channel, int unused, const char *path, int purpose);
HALVO_API int Halvo_Client_SetCapturePath(const char *folder);
HALVO_API int Halvo_Client_GetCapturePath(char *buffer, int length);
HALVO_API int Halvo_Client_SaveCaptureInfo(int value);
HALVO_API int Halvo_Client_QueryCaptureInfo(int a, int b, int c, int d, int e, int f);
/* A negative window: every live window. */
HALVO_API int Halvo_Client_OpenSound(int window);
HALVO_API int Halvo_Client_CloseSound(int window);
HALVO_API int Halvo_Client_isSounding(int window);
HALVO_API int Halvo_Client_GetColorInfo(int window, Halvo_ColorInfo *color);
HALVO_API int Halvo_Client_SetColorInfo(int window, const Halvo_ColorInfo *color);

HALVO_API int Halvo_Client_StartTour(int project);
HALVO_API int Halvo_Client_StopTour(void);
HALVO_API int Halvo_Client_IsTouring(void);
HALVO_API int Halvo_Client_StartAlarmLink(int value);
HALVO_API int Halvo_Client_StopAlarmLink(void);
HALVO_API int Halvo_Client_IsAlarmLinking(void);
/* Sends the alarm of the live window's channel to the alarm-upload server
 * ("Upload/IP", "Upload/Port") on the calling thread's event loop: 1 started,
 * 0 when the window shows no known device or no server is set. Each failed
 * upload (and a missing server) is reported once as event (7, 2) with the
 * prompt's text as data: "Please set ip or port !", "Connect failed",
 * "send failed", "Upload failed" or "can not creat log.txt". */
HALVO_API int Halvo_Client_UploadAlarm(int window, int alarm);
/* Tour projects: 1, -1 for a null record, -2 past the last. A tour handed in
 * keeps its name cut to the field and terminated. */
HALVO_API int Halvo_Client_GetTourProjectsCount(void);
HALVO_API int Halvo_Client_GetFirstTourProject(Halvo_ProjectInfo *project);
HALVO_API int Halvo_Client_GetNextTourProject(Halvo_ProjectInfo *project);
/* 1, 0 when there is none, -1 for a null record. */
HALVO_API int Halvo_Client_GetTourProject(int index, Halvo_ProjectInfo *project);
HALVO_API int Halvo_Client_AppendTourProject(Halvo_ProjectInfo *project);
HALVO_API int Halvo_Client_EditTourProject(int index, const Halvo_ProjectInfo *project);
HALVO_API int Halvo_Client_RemoveTourProject(int index);

/* Saves the channels that live windows first..first+count-1 play (at most the
 * first HALVO_PROJECT_WINDOWS of them): the new project's ID; -1 for a bad
 * argument (first + count of 500 or more) or a failed store, HALVO_CLIENT_ERROR_VIEW_NAMEHASEXIST,
 * HALVO_CLIENT_ERROR_WND_NOTPLAYING when none of them plays. */
HALVO_API int Halvo_Client_CreateViewProject(const char *name, int firstWindow, int count);
HALVO_API int Halvo_Client_GetFirstViewProject(Halvo_ViewProjectInfo *project);
HALVO_API int Halvo_Client_GetNextViewProject(Halvo_ViewProjectInfo *project);
HALVO_API int Halvo_Client_GetViewProject(int id, Halvo_ViewProjectInfo *project);
HALVO_API int Halvo_Client_RemoveViewProject(int id);
/* ----- end exports: windows, live view, tours and views ----- */

/* ----- exports: configuration and device control ----- */
/*
 * Device configuration by numeric type, read and written asynchronously: the
 * call posts the request and returns 1 (-1 when the library is not started or
 * an argument is unusable, a read without a buffer among them). A read fills
 * the caller's buffer on a library thread and answers with event (4,0):
 * device, channel, type, the buffer, the length, the result (above 0
 * success). The buffer must stay valid until that event. A write takes a copy of the caller's buffer before it returns
 * and answers with event (4,1): device, channel, type, the result in the
 * data position.
 */
/* Live-view configuration types: motion area of the four live-view pages
 * (a MOTION_ALARM_CONFIG_INFO), audio volume of a channel (a volume record in
 * a 2564-byte buffer) and the manual alarm-output switch. */
#define HALVO_CONFIG_LIVE_MOTION_FIRST 500
#define HALVO_CONFIG_LIVE_MOTION_LAST 503
#define HALVO_CONFIG_VOLUME_FIRST 504
#define HALVO_CONFIG_VOLUME_LAST 507
#define HALVO_CONFIG_MANUAL_ALARM_OUT 343
#define HALVO_MOTION_CONFIG_SIZE 88220
#define HALVO_VOLUME_BUFFER_SIZE 2564
#define HALVO_ALARM_OUT_CONFIG_SIZE 528

/* Offsets that the live view reads in a MOTION_ALARM_CONFIG_INFO: the
 * rule-mode byte, the grid's rows and columns, one 32-bit mask per row, and
 * the enable byte of channel c at HALVO_MOTION_ENABLE_OFFSET + c * 1056. */
#define HALVO_MOTION_RULE_OFFSET 8
#define HALVO_MOTION_ROWS_OFFSET 24
#define HALVO_MOTION_COLS_OFFSET 28
#define HALVO_MOTION_MASKS_OFFSET 40
#define HALVO_MOTION_MAX_ROWS 36
#define HALVO_MOTION_ENABLE_OFFSET 2728
#define HALVO_MOTION_CHANNEL_STRIDE 1056

/* The head of the 2564-byte volume buffer. */
typedef struct Halvo_VolumeConfig
{
    uint8_t Valid; /* 1 when read from the device */
    uint8_t Reserved[3];
    char AudioMode[32];
    int32_t LeftVolume;
    int32_t RightVolume;
} Halvo_VolumeConfig;
HALVO_STATIC_ASSERT(sizeof(Halvo_VolumeConfig) == 44, "Halvo_VolumeConfig is 44 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_VolumeConfig, AudioMode) == 4, "AudioMode at 4");
HALVO_STATIC_ASSERT(offsetof(Halvo_VolumeConfig, LeftVolume) == 36, "LeftVolume at 36");
HALVO_STATIC_ASSERT(offsetof(Halvo_VolumeConfig, RightVolume) == 40, "RightVolume at 40");

HALVO_API int Halvo_Client_GetDeviceConfig(int deviceId, int channel, int type, void *buffer, int length, int extra);
HALVO_API int Halvo_Client_SetDeviceConfig(int deviceId, int channel, int type, const void *buffer, int length);

/*
 * Device control, answered by events of category 1: reboot (1,7) and time
 * synchronisation (1,9) and log clearing (1,17) with the device and the
 * result in the third integer (1 done, 0 not); talk start (1,5) with the
 * result in the second (0 talking, negative failed) and talk stop (1,6) with
 * it there too (1 stopped, 0 not). Each returns 1 once posted (-1 when the
 * library is not started).
 */
HALVO_API int Halvo_Client_RebootDevice(int deviceId);
HALVO_API int Halvo_Client_SycDeviceTime(int deviceId);
HALVO_API int Halvo_Client_StartTalk(int deviceId);
HALVO_API int Halvo_Client_StopTalk(int deviceId);
/* The device of that name (UTF-8); 0 and nothing posted when there is none,
 * -1 when the library is not started. */
HALVO_API int Halvo_Client_ClearDevLog(const char *deviceName);
/* PTZ by device channel: command 19 calls the preset in value, 28 and 29
 * start and stop the cruise in value; other commands move the channel. */
HALVO_API int Halvo_Client_SendPTZCtrl(int deviceId, int channel, int command, int value, int unused);

/*
 * The device status query: posts it and returns 1 (-1 when the library is
 * not started). A maker's device answers with event (4,7): device, -1, the
 * result (above 0: the library now holds the device's new status block).
 * The block is read with Halvo_Client_GetDeviceStatusBlock, which copies it
 * out under the library's lock: 1 copied; 0 and a zeroed block when the
 * device has none; HALVO_CLIENT_ERROR_DEVICE_NOTEXIST for an unknown device;
 * HALVO_CLIENT_ERROR_INVALID_PARAM for a null block, a size below
 * HALVO_DEVICE_STATUS_BLOCK_SIZE or a library that is not started.
 */
HALVO_API int Halvo_Client_GetOemDeviceStatusInfo(int deviceId);
HALVO_API int Halvo_Client_GetDeviceStatusBlock(int deviceId, void *block, int size);
/*
 * Configuration tasks beside configuration by type; each posts one request
 * and returns 1, or -1 when the library is not started, a buffer is null or
 * its size is below what the device answers. A lent buffer must stay valid
 * until its event; it is written only before that event.
 * - Halvo_Client_SearchWifiDevices: the Wi-Fi list (HALVO_WIFI_LIST_SIZE
 *   bytes), event (4,0) with type 22.
 * - Halvo_Client_GetChannelName: the channel names (HALVO_CHANNEL_NAMES_SIZE
 *   bytes), event (4,4) with the result, then (4,6): device, fisheye mode (-1
 *   without fisheye), ability result, 0, 0, fisheye supported.
 * - Halvo_Client_GetDecoderStatus: the decoder channel states
 *   (HALVO_DECODER_STATUS_SIZE bytes), event (4,5).
 * - Halvo_Client_GetDeviceEncodeConfigBitRateValue: bit rates of a stream of
 *   an encode record (HALVO_ENCODE_CONFIG_SIZE bytes); previous: the last
 *   bit-rate record (128 bytes) or null. Event (4,3): device, channel,
 *   stream, the 128-byte record (valid during the callback), 0, result.
 * - ...ByFrameChanged: the same after a frame-rate change; format: the
 *   28-byte video format. Events (4,3), then (4,0) with type 53.
 * - Halvo_Client_Get/SetDeviceConfigByFunction: by function code, the name
 *   (at most 515 bytes of UTF-8, may be null) is carried along; events (4,8)
 *   and (4,9): device, channel, function, null, 0, result. The write works
 *   on a copy of the record.
 * - Halvo_Client_SetFishEyeMode: mode 0 to 4 of a fisheye device.
 */
#define HALVO_WIFI_LIST_SIZE 4484
#define HALVO_CHANNEL_NAMES_SIZE 4096
#define HALVO_DECODER_STATUS_SIZE 13696
#define HALVO_ENCODE_CONFIG_SIZE 3917152
#define HALVO_DIGITAL_CHANNELS_SIZE 1239336
HALVO_API int Halvo_Client_SearchWifiDevices(int deviceId, int channel, void *buffer, int size);
HALVO_API int Halvo_Client_GetChannelName(int deviceId, void *buffer, int size);
HALVO_API int Halvo_Client_GetDecoderStatus(int deviceId, void *buffer, int size);
HALVO_API int Halvo_Client_GetDeviceEncodeConfigBitRateValue(int deviceId, int unused, const void *encode, int channel,
                                                             int stream, const void *previous);
HALVO_API int Halvo_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(int deviceId, int unused, const void *encode,
                                                                           int channel, const void *format, int stream,
                                                                           int value);
HALVO_API int Halvo_Client_GetDeviceConfigByFunction(int deviceId, int channel, int function, void *record, int length,
                                                     int extra, const char *name);
HALVO_API int Halvo_Client_SetDeviceConfigByFunction(int deviceId, int channel, int function, const void *record,
                                                     int length, int extra, const char *name);
HALVO_API int Halvo_Client_SetFishEyeMode(int deviceId, int channel, int mode);
/* Digital channels (type 63 only) at once, on the calling thread: the
 * configuration module's result (0 or more success); -1 for another type, a
 * null record, a size below HALVO_DIGITAL_CHANNELS_SIZE or a library that is
 * not started. */
HALVO_API int Halvo_Client_GetDeviceConfig_V2(int deviceId, int channel, int type, void *record, int size, int value1,
                                              int value2);
HALVO_API int Halvo_Client_SetDeviceConfig_V2(int deviceId, int channel, int type, const void *record, int size,
                                              int value);
/* Not supported: each answers 0. */
HALVO_API int Halvo_Client_GetAlarmArmConfig(int a, int b, int c, int d);
HALVO_API int Halvo_Client_SetAlarmArmConfig(int a, int b, int c, int d);
HALVO_API int Halvo_Client_WriteLocalLogInfo(Halvo_LogInfo entry);
/*
 * The device's own log, for the maker's device of that name (UTF-8):
 * kind 0 searches items of the log type (0 every type) between two times
 * (seconds since 1970), 1 shows the previous page, 2 the next page of that
 * device's last search. Entries arrive as events (1,10): device, 0, the
 * page's item count, a Halvo_LogInfo valid during the callback (LogType 0
 * from the device, 1 from the kept pages; SubLogType the group, the sub code
 * in the last int, the name part in DeviceName); (1,11) tells whether a
 * previous and a next page exist. Returns 0 when posted or when no device has
 * that name, -1 for a device of another maker or a library not started.
 */
HALVO_API int Halvo_Client_QueryDeviceLogInfo(const char *deviceName, int first, int logType, int64_t begin,
                                              int64_t end, int kind);
/*
 * Firmware upgrade of the maker's devices. Each step comes as event (4,10):
 * device, upgrade type (100 for a device the library does not know),
 * percent, state (2 started, 4 transfer, 3 and 5 device steps with the bytes
 * taken, 6 written, 1 done, 0 ended or failed), error, upgrade handle.
 * Upgrade type 0 or 2 the file upgrade, 1 the second upgrade call. A batch
 * upgrades its devices one after the other with type 2; each end of one,
 * whatever ended it, starts the next, and (4,10) with -1, 2, 0, 0, 0, -1
 * ends the batch. The path must fit 511 bytes of UTF-8. Returns 1 when
 * posted, -1 for a refused path, device list or a library not started.
 */
HALVO_API int Halvo_Client_StartDeviceUpgrade(int deviceId, const char *path, int value, int type);
HALVO_API int Halvo_Client_StartDeviceBatchUpgrade(const char *path, int value, const int *deviceIds, int count);
/* ----- end exports: configuration and device control ----- */

/* ----- exports: recording, record search, playback ----- */
/* ----- record search, playback and download ----- */
/* Progress of a playback: (window, per mille 0-1000 or -1 when stopped or
 * between files, played time in seconds since 1970, user). Called once a
 * second on a library thread. */
typedef void (*Halvo_PlaybackProgressCallback)(int window, int position, int64_t time, void *user);

/* A time span of a device channel to download. */
typedef struct Halvo_DownloadByTimeInfo
{
    int32_t DeviceID;
    int32_t Channel;
    int64_t BeginTime; /* seconds since 1970 */
    int64_t EndTime;
    char FileName[128]; /* a name text handed back with the events */
} Halvo_DownloadByTimeInfo;
HALVO_STATIC_ASSERT(sizeof(Halvo_DownloadByTimeInfo) == 152, "Halvo_DownloadByTimeInfo is 152 bytes");

/* Record files of a device channel in [begin, end); record type 0 all. 0 at
 * once; each file comes as event (1,12) with the Halvo_RecordInfo as data
 * (valid during the call), the end of the search as (1,12) with P3 below 0.
 * Results of a search whose serial is no longer the last are dropped. */
HALVO_API int Halvo_Client_QueryDeviceRecord(int deviceId, int channel, int64_t begin, int64_t end, int recordType,
                                             int serial);
/* Local recordings of a device channel: the number found, at most *count
 * (the room) of them copied and *count set to that; -1 for a null array or
 * count; *count is left when nothing was found. */
HALVO_API int Halvo_Client_QureyLocalRecordByChannel(int deviceId, int channel, int64_t begin, int64_t end,
                                                     int recordType, Halvo_RecordInfo *records, int *count);
/* The path of the local recording a record's FileName names, written whole
 * into buffer (length bytes): a path longer than the field comes as a name
 * the index resolves, any other name stands for itself. 1 when written; 0
 * when the name stands for no indexed recording; -1 for a null argument or a
 * buffer too small for the whole path (nothing is cut). */
HALVO_API int Halvo_Client_GetLocalRecordPath(const char *fileName, char *buffer, int length);
HALVO_API int Halvo_Client_QureyLocalRecordByWnd(int a, int b, int c, int d, int e, int f, int g, int h);
HALVO_API int Halvo_Client_QureyDeviceRecordByWnd(int a, int b, int c, int d, int e, int f, int g, int h);
HALVO_API int Halvo_Client_QureyDeviceRecordByChannel(int a, int b, int c, int d, int e, int f, int g, int h, int i);

/* Plays count records in a playback window (256 and above): device files
 * through the device, local files through the window's decoder. 1; -1 for a
 * null array or a count below 1; -37 when the window is not registered. */
HALVO_API int Halvo_Client_PlaybackByFile(int window, const Halvo_RecordInfo *records, int count, int valueA,
                                          int valueB, Halvo_PlaybackProgressCallback progress, void *user);
HALVO_API int Halvo_Client_StopPlayback(int window);
HALVO_API int Halvo_Client_StopAllPlayback(void);
/* Pause and resume: 1. */
HALVO_API int Halvo_Client_PasuePlayback(int window);
/* One speed step (128 .. 8192, 1024 normal): 1 when taken, 0 when refused
 * (limit, paused, device refused). */
HALVO_API int Halvo_Client_FastPlayback(int window);
HALVO_API int Halvo_Client_SlowPlayback(int window);
/* position in per mille of the file that plays. */
HALVO_API int Halvo_Client_SeekPlayback(int window, int position);
HALVO_API int Halvo_Client_PlaybackNextFrame(int window);
HALVO_API int Halvo_Client_PlaybackPreFrame(int window);
/* The speed of a window that plays a local file, else -23. */
HALVO_API int Halvo_Client_GetPlaySpeed(int window);
/* The play state (0 stopped, 1 playing, 2 paused, 4 stepping); *playType
 * gets 2 (device) or 3 (local file). */
HALVO_API int Halvo_Client_GetPlaybackStatus(int window, int *playType);

/* Downloads into the download folder; the download's number comes as P3 of
 * its events (3,10) / (3,11), its end as (3,12) / (3,13) with P3 -2, a
 * refusal as (3,12) / (3,13) with P3 -1. 1; DownloadByTime -1 for null. */
HALVO_API int Halvo_Client_StartDownloadRecordFile(const Halvo_RecordInfo *record,
                                                   Halvo_PlaybackProgressCallback progress, void *user);
HALVO_API int Halvo_Client_DownloadByTime(const Halvo_DownloadByTimeInfo *span, int valueA, int valueB);
HALVO_API int Halvo_Client_StopDownloadRecordFile(int download);
HALVO_API int Halvo_Client_StopDownloadRecordByTime(int download);
/* 1, -1 for null. */
HALVO_API int Halvo_Client_SetDownloadPath(const char *folder);
/* Writes at most length bytes including the NUL. 1; -1 for a null buffer or
 * a length not above 0. */
HALVO_API int Halvo_Client_GetDownloadPath(char *buffer, int length);
/* Converts a local H.264 recording into an AVI file; event (3,26) reports the
 * end, with the source path as data when keep is set. 1. */
HALVO_API int Halvo_Client_ChangedRecordFormatFromH264ToAVI(const char *source, const char *target, int keep);
/* ----- end record search, playback and download ----- */
/* ----- end exports: recording, record search, playback ----- */

/* ----- private frame header ----- */
/* One encoded frame to be wrapped in the maker's private frame header. The
 * offsets of the fields the exports read are those of the maker's record;
 * the data pointer takes the eight bytes from 4 to 11. */
#pragma pack(push, 4)
typedef struct PrivateFrameInfo
{
    int32_t Reserved0;
    const uint8_t *Data; /* the encoded frame */
    int32_t Year;        /* 2000-2063 */
    int32_t Month;
    int32_t Day;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    int32_t Reserved1[2];
    int32_t FrameRate;
    uint16_t Width;
    uint16_t Height;
} PrivateFrameInfo;
#pragma pack(pop)

HALVO_STATIC_ASSERT(offsetof(PrivateFrameInfo, Data) == 4, "Data at 4");
HALVO_STATIC_ASSERT(offsetof(PrivateFrameInfo, Year) == 12, "Year at 12");
HALVO_STATIC_ASSERT(offsetof(PrivateFrameInfo, FrameRate) == 44, "FrameRate at 44");
HALVO_STATIC_ASSERT(offsetof(PrivateFrameInfo, Width) == 48, "Width at 48");
HALVO_STATIC_ASSERT(offsetof(PrivateFrameInfo, Height) == 50, "Height at 50");

/* Frame kinds: 0 key frame, 1 other video frame, 2 audio frame; any other
 * kind gets no header. */
/* Writes header and frame to an open stream: 1, -2 for a null stream, -1 for
 * a null record, a negative length or a missing frame. */
HALVO_API int AddPrivateHead(const PrivateFrameInfo *info, int kind, int length, FILE *stream);
/* Copies header and frame to dest, which must hold both (at most 16 + length
 * bytes): 1, -2 for a null buffer, -1 as above. */
HALVO_API int AddPrivateHead1(const PrivateFrameInfo *info, uint8_t *dest, int kind, int length);
/* ----- end private frame header ----- */

/* ----- recording settings and schedules ----- */
/* 1; 0 for null. Stores the settings and writes them to the user's config.ini. */
HALVO_API int Halvo_Client_SetRecordSettings(const Halvo_RecordSettings *settings);
/* 1; 0 for null. */
HALVO_API int Halvo_Client_GetRecordSettings(Halvo_RecordSettings *settings);
/* The window's schedule (Wnd names it): replaced or created. 1; 0 for null. */
HALVO_API int Halvo_Client_SetSelvane(const Halvo_SelvaneInfo *info);
/* 1; -1 when the window has no schedule; -2 for null. */
HALVO_API int Halvo_Client_GetSelvane(int window, Halvo_SelvaneInfo *info);
/* Adds or changes a recording slot of the schedule program: 1 or 0. */
HALVO_API int Halvo_Client_AddSelvaneDevice(Halvo_SelvaneDeviceInfo device);
/* Copies the filled slots, at most 36 and at most count: their number. */
HALVO_API int Halvo_Client_GetAllSelvaneDevices(Halvo_SelvaneDeviceInfo *devices, int count);
/* Stores the weekly periods of a device channel: 1 or 0. */
HALVO_API int Halvo_Client_AddSelvaneTime(const Halvo_SelvaneTimeInfo *time);
HALVO_API int Halvo_Client_RemoveSelvaneTime(int deviceId, int channel);
/* Reads the stored periods into time (days without a row keep what the
 * caller passed): 1 when a day was found, else 0. */
HALVO_API int Halvo_Client_GetSelvaneTimeByIDandChannel(Halvo_SelvaneTimeInfo *time, int deviceId, int channel);
/* ----- end recording settings and schedules ----- */

/* ----- local recording ----- */
#define HALVO_RECORD_PATH_SIZE 256 /* the folder getters write at most this many bytes, NUL included */

/* window < 0: every playing window. 1; -1 when a window already records. An
 * empty folder means the record folder (Halvo_Client_RecordPath). */
HALVO_API int Halvo_Client_StartManualRecord(int window, int unused, const char *folder);
HALVO_API int Halvo_Client_StopManualRecord(int window);
/* 1 when the window's device channel records on schedule, else 0. */
HALVO_API int Halvo_Client_isRecording(int window);
HALVO_API int Halvo_Client_StopAllRecord(void);
/* set 1: the folder := buffer (0 for an empty text); set 0: copies the folder
 * into buffer (HALVO_RECORD_PATH_SIZE bytes). 0 for a null buffer. */
HALVO_API int Halvo_Client_RecordPath(char *buffer, uint8_t set);
HALVO_API int Halvo_Client_AlarmRecordPath(char *buffer, uint8_t set);
/* Times in seconds since 1970. */
HALVO_API int Halvo_Client_StartDevAlarmRecord(int deviceId, int channel, int alarmType, int64_t start, int64_t end,
                                               int window);
HALVO_API int Halvo_Client_StopDevAlarmRecord(int deviceId, int channel, int alarmType, int window);
/* kind 2 motion, 1 alarm input (schedule program). */
HALVO_API int Halvo_Client_StartAlarmRecord(int deviceId, int channel, int kind, int64_t a, int64_t b);
HALVO_API int Halvo_Client_StopAlarmRecord(int deviceId, int channel, int kind, int64_t a, int64_t b);
/* ----- end local recording ----- */

#ifdef __cplusplus
}
#endif

#endif /* HALVO_CLIENT_H */
