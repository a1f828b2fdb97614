/*
 * Builds a frameless dialog with five configuration pages in tabs and its own close button, and
 * hands one device and channel to all the pages. It does no reading or writing of settings itself.
 */
#include "CLprConfigDialog.h"

#include "CLPRAutoConrolGateWidget.h"
#include "CLPRBlackWhiteListImportOrExportWidget.h"
#include "CLPREntryExitSetWidget.h"
#include "CLPRLedShowConfigWidget.h"
#include "CLprBlackWhiteListConfigWidget.h"
#include "CSkinManager.h"
#include "ui_CLprConfigDialog.h"

#include <QToolButton>

CLprConfigDialog::CLprConfigDialog(QWidget *parent) : CBoxDialog(parent), m_ui(new Ui::CLprConfigDialog)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CLprConfigDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(tr("Plate Config"));
    QTabWidget *tabs = m_ui->tabWidgetLPRConfig;
    // removeTab takes a page out without deleting it, so each one is deleted here. The remaining
    // tabs move up, so index 0 is the next one every time.
    while (tabs->count() > 0) {
        QWidget *placeholder = tabs->widget(0);
        tabs->removeTab(0);
        delete placeholder;
    }
    m_entryExit = new CLPREntryExitSetWidget(this);
    m_gate = new CLPRAutoConrolGateWidget(this);
    m_led = new CLPRLedShowConfigWidget(this);
    m_listMode = new CLprBlackWhiteListConfigWidget(this);
    m_listFiles = new CLPRBlackWhiteListImportOrExportWidget(this);
    tabs->addTab(m_entryExit, tr("Entry Exit Set"));
    tabs->addTab(m_gate, tr("Auto Control Gate"));
    tabs->addTab(m_led, tr("Led Config"));
    tabs->addTab(m_listMode, tr("Black and White List Mode"));
    tabs->addTab(m_listFiles, tr("Import and Export"));

    m_close = new QToolButton(this);
    m_close->setFixedSize(25, 25);
    m_close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_close->setObjectName(QStringLiteral("SysClose"));
    m_close->setToolTip(tr("Close"));
    // A fixed place: with its width of 25 the button ends at x 750, whatever size the dialog has.
    m_close->move(725, 0);
    m_close->setIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/buttons/sys_cls.png")));
    connect(m_close, &QToolButton::clicked, this, &CLprConfigDialog::close);
}

CLprConfigDialog::~CLprConfigDialog()
{
    // Frees only the form object; the widgets are children of the dialog and go with it.
    delete m_ui;
}

// Call this before the dialog is shown, since a page reads for the device it was given.
void CLprConfigDialog::setDeviceChannel(long device, int channel)
{
    m_entryExit->setDeviceChannel(device, channel);
    m_gate->setDeviceChannel(device, channel);
    m_led->setDeviceChannel(device, channel);
    m_listMode->setDeviceChannel(device, channel);
    m_listFiles->setDeviceChannel(device, channel);
}
