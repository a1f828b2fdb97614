#pragma once

#include "CLprFunctionPage.h"
#include "LprRecords.h"

namespace Ui {
class CLPREntryExitSetWidget;
}

// "Entry Exit Set": whether the camera watches an entry or an exit, and the
// name it carries.
class CLPREntryExitSetWidget : public CLprFunctionPage
{
    Q_OBJECT
public:
    explicit CLPREntryExitSetWidget(QWidget *parent = nullptr);
    ~CLPREntryExitSetWidget() override;

    Ui::CLPREntryExitSetWidget *form() const { return m_ui; }
    const LprEntryExitSetRecord &record() const { return m_record; }

protected:
    void showRecord() override;
    void collectRecord() override;

private:
    Ui::CLPREntryExitSetWidget *m_ui;
    LprEntryExitSetRecord m_record;
};
