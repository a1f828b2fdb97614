#pragma once

#include <QMetaType>

// Buttons of a video window and of the grid tool bar.
enum Btn_Type_EX
{
    Btn_Stop = 0,
    Btn_Record = 1,
    Btn_Capture = 2,
    Btn_Audio = 3,
};

// What a window message carries.
enum WndMessage_type
{
    WndMessage_Caption = 3,
    WndMessage_Surface = 4,
};

Q_DECLARE_METATYPE(Btn_Type_EX)
Q_DECLARE_METATYPE(WndMessage_type)

// Kinds of video window a grid makes.
namespace VideoWndKind {
constexpr int Live = 0;
constexpr int FilePlay = 2;
constexpr int DecoderPlay = 3;
constexpr int AlarmPlay = 4;
constexpr int LiveSpare = 5;
constexpr int Tour = 6;
} // namespace VideoWndKind

void registerVideoMetaTypes();
