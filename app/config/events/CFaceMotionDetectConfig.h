#pragma once

#include "CLinkagePage.h"

namespace Ui {
class CFaceMotionDetectConfig;
}

// The face motion detection event of a channel (configuration type 344,
// 2596 bytes; the linkage block from offset 40 to the end): whether it is
// on, its weekly period, the tour and PTZ linkage and the reactions. The
// block's record, snapshot and alarm-output rows are not on this page, and
// the FTP reaction is never offered.
class CFaceMotionDetectConfig : public CLinkagePage
{
    Q_OBJECT
public:
    static constexpr int Type = 344;
    static constexpr int Size = 2596;

    explicit CFaceMotionDetectConfig(QWidget *parent = nullptr);
    ~CFaceMotionDetectConfig() override;

protected:
    LinkageHeader header(const ConfigRecord &r) const override;

private:
    Ui::CFaceMotionDetectConfig *m_ui;
};
