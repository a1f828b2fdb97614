#include "CRebootDevcie.h"

#include "CRebootDialog.h"

namespace {

CRebootDevcie::DialogRunner &dialogRunner()
{
    static CRebootDevcie::DialogRunner runner;
    return runner;
}

} // namespace

void CRebootDevcie::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

CRebootDevcie::CRebootDevcie(QWidget *parent) : CConfigPageBase(parent) {}

void CRebootDevcie::showEvent(QShowEvent *event)
{
    // Not the page base's showing: there is no record to ask for.
    QWidget::showEvent(event);
    CRebootDialog dialog(nullptr);
    if (dialogRunner())
        dialogRunner()(dialog);
    else
        dialog.exec();
}
