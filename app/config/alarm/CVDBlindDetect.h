#pragma once

#include "CLinkagePage.h"

namespace Ui {
class CVDBlindDetect;
}

// The "Camera Masking" tab: whether covering a camera raises the alarm, its
// sensitivity and its linkage (configuration type 48, 2584 bytes; the
// linkage block from offset 28 to the end).
class CVDBlindDetect : public CLinkagePage
{
    Q_OBJECT
public:
    static constexpr int Type = 48;
    static constexpr int Size = 2584;
    static constexpr size_t Sensitivity = 24;

    explicit CVDBlindDetect(QWidget *parent = nullptr);
    ~CVDBlindDetect() override;

protected:
    void readOwn(const ConfigRecord &r) override;
    void writeOwn(ConfigRecord &r) override;

private:
    Ui::CVDBlindDetect *m_ui;
};
