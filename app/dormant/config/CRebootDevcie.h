#pragma once

#include "CConfigPageBase.h"

#include <functional>

class CRebootDialog;

// A page whose every showing runs the (empty) reboot dialog modally instead
// of reading a record. It sends nothing to the device.
class CRebootDevcie : public CConfigPageBase
{
    Q_OBJECT
public:
    // Runs the dialog; tests replace it to answer without a modal loop.
    using DialogRunner = std::function<int(CRebootDialog &dialog)>;
    static void setDialogRunner(DialogRunner runner);

    explicit CRebootDevcie(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};
