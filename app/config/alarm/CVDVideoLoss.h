#pragma once

#include "CLinkagePage.h"

namespace Ui {
class CVDVideoLoss;
}

// The "Video Loss" tab: whether the loss of a channel's video raises the
// alarm, and its linkage (configuration type 49, 2580 bytes; the linkage
// block from offset 24 to the end).
class CVDVideoLoss : public CLinkagePage
{
    Q_OBJECT
public:
    static constexpr int Type = 49;
    static constexpr int Size = 2580;

    explicit CVDVideoLoss(QWidget *parent = nullptr);
    ~CVDVideoLoss() override;

private:
    Ui::CVDVideoLoss *m_ui;
};
