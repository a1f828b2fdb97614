#pragma once

#include "HalvoClient.h"

#include <QString>

// What the face panels read of a detected face.
namespace FaceRecord {

// Batches carry at most this many records; a count outside 1 to MaxShown is
// ignored.
constexpr int BatchRoom = 30;
constexpr int MaxShown = 29;

inline bool inBatchRange(int count)
{
    return count >= 1 && count <= MaxShown;
}

// The attribute icon's file name: male, glasses, smiling and hat as 1 when
// present, e.g. "1010.png".
inline QString iconName(int male, int glasses, int smiling, int hat)
{
    return QStringLiteral("%1%2%3%4.png")
        .arg(male > 0 ? 1 : 0)
        .arg(glasses > 0 ? 1 : 0)
        .arg(smiling > 0 ? 1 : 0)
        .arg(hat > 0 ? 1 : 0);
}

inline QString iconName(const Halvo_AIFaceInfo_CV_Face &f)
{
    return iconName(f.CV_Attribute_male, f.CV_Attribute_glasses, f.CV_Attribute_smiling, f.CV_Attribute_hat);
}

// The application folder's icon of that name.
QString iconPath(const QString &name);

} // namespace FaceRecord
