#pragma once

#include "CPictureAreaPage.h"

namespace Ui {
class CFaceDetectConfig;
}

class CFaceDetectSelectAreaConfig;

// The "Face Detect" tab of the intelligent alarms: whether the device looks
// for faces, in which rectangle of the picture, how often it may report,
// and its linkage (configuration type 74, 2596 bytes; the area at 24, the
// linkage block from 40 to the end). The rectangle is drawn in the area
// dialog over a fresh snapshot and reaches the record when the page saves.
class CFaceDetectConfig : public CPictureAreaPage
{
    Q_OBJECT
public:
    static constexpr int Type = 74;
    static constexpr int Size = 2596;
    static constexpr size_t Area = 24, Block = 40;

    explicit CFaceDetectConfig(QWidget *parent = nullptr);
    ~CFaceDetectConfig() override;

    CFaceDetectSelectAreaConfig *areaDialog() const { return m_area; }

protected:
    void handOver(const QString &picture) override;
    void readOwn(const ConfigRecord &r) override;
    void writeOwn(ConfigRecord &r) override;

private:
    Ui::CFaceDetectConfig *m_ui;
    CFaceDetectSelectAreaConfig *m_area;
};
