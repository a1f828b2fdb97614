#pragma once

#include "CRegionDialog.h"

namespace Ui {
class CQivAreaSelect;
}

class CQivMotionDetectArea;

// The humanoid region editor: one rectangle of cells, framed in red.
class CQivAreaSelect : public CRegionDialog
{
    Q_OBJECT
public:
    explicit CQivAreaSelect(QWidget *parent = nullptr);
    ~CQivAreaSelect() override;

private:
    Ui::CQivAreaSelect *m_ui;
};
