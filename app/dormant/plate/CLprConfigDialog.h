/*
 * Declares a dialog that holds one page per group of settings and passes the camera's device and
 * channel on to them. The accessors hand out the form, the pages and the close button, which all
 * stay owned by the dialog.
 */
#pragma once

#include "CBoxDialog.h"

class CLPRAutoConrolGateWidget;
class CLPRBlackWhiteListImportOrExportWidget;
class CLPREntryExitSetWidget;
class CLPRLedShowConfigWidget;
class CLprBlackWhiteListConfigWidget;
class QToolButton;
namespace Ui {
class CLprConfigDialog;
}

// "Plate Config": the configuration pages of one licence-plate camera in
// tabs; each page reads its settings when its tab is shown.
class CLprConfigDialog : public CBoxDialog
{
    Q_OBJECT
public:
    explicit CLprConfigDialog(QWidget *parent = nullptr);
    ~CLprConfigDialog() override;

    // Reaches all five pages, so that they work on the same camera.
    void setDeviceChannel(long device, int channel);

    Ui::CLprConfigDialog *form() const { return m_ui; }
    CLPREntryExitSetWidget *entryExitPage() const { return m_entryExit; }
    CLPRAutoConrolGateWidget *gatePage() const { return m_gate; }
    CLPRLedShowConfigWidget *ledPage() const { return m_led; }
    CLprBlackWhiteListConfigWidget *listModePage() const { return m_listMode; }
    CLPRBlackWhiteListImportOrExportWidget *listFilesPage() const { return m_listFiles; }
    QToolButton *closeButton() const { return m_close; }

private:
    // Deleted in the destructor, unlike the pages below, which Qt deletes as child widgets.
    Ui::CLprConfigDialog *m_ui;
    CLPREntryExitSetWidget *m_entryExit;
    CLPRAutoConrolGateWidget *m_gate;
    CLPRLedShowConfigWidget *m_led;
    CLprBlackWhiteListConfigWidget *m_listMode;
    CLPRBlackWhiteListImportOrExportWidget *m_listFiles;
    QToolButton *m_close;
};
