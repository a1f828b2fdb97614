#pragma once

#include "CPictureAreaPage.h"

namespace Ui {
class CLPRDetectConfig;
}

class CLPRConfig;

// The "Plate Detect" tab of the intelligent alarms: whether the device reads
// licence plates, its plate settings (area, prefix and widths, edited in the
// plate dialog over a fresh snapshot), how often it may report, and its
// linkage (configuration type 72, 2736 bytes; the plate block at 24, the
// linkage block from 180 to the end).
class CLPRDetectConfig : public CPictureAreaPage
{
    Q_OBJECT
public:
    static constexpr int Type = 72;
    static constexpr int Size = 2736;
    static constexpr size_t Plate = 24, Block = 180;

    explicit CLPRDetectConfig(QWidget *parent = nullptr);
    ~CLPRDetectConfig() override;

    CLPRConfig *plateDialog() const { return m_lpr; }

protected:
    void handOver(const QString &picture) override;
    void readOwn(const ConfigRecord &r) override;
    void writeOwn(ConfigRecord &r) override;

private:
    Ui::CLPRDetectConfig *m_ui;
    CLPRConfig *m_lpr;
};
