#pragma once

#include "CRegionDialog.h"

namespace Ui {
class CAreaSelect;
}

class CMotionDetectArea;

// The motion region editor: any set of cells over the channel's snapshot.
class CAreaSelect : public CRegionDialog
{
    Q_OBJECT
public:
    explicit CAreaSelect(QWidget *parent = nullptr);
    ~CAreaSelect() override;

private:
    Ui::CAreaSelect *m_ui;
};
