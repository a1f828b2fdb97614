/*
 * Puts an encoding page in a tab above three buttons and passes signals between that page and
 * whoever listens to this widget. Rate queries go out and answers come back through connected
 * signals, with nothing stored here. Apply asks the current tab's page to save; OK does the same
 * and then asks to return to the main panel, while Cancel only asks to return.
 */
#include "CEncodeConfig.h"

#include "CEncodeMediaConfig.h"
#include "CEncodeSnapShotConfig.h"

#include <QFrame>
#include <QGridLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

CEncodeConfig::CEncodeConfig(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CEncodeConfig"));
    auto *grid = new QGridLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabs, 0, 0, 1, 4);
    m_media = new CEncodeMediaConfig(this);
    m_tabs->addTab(m_media, tr("Media"));
    m_snapshot = new CEncodeSnapShotConfig(this);
    // Hidden because a child without a tab or a place in the layout would otherwise be drawn over
    // the page.
    m_snapshot->hide();
    auto *filler = new QFrame(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 1, 0);
    int column = 1;
    QToolButton *buttons[3] = {};
    for (const char *text : {"Apply", "OK", "Cancel"}) {
        auto *b = new QToolButton(this);
        b->setText(tr(text));
        b->setFixedSize(80, 35);
        b->setObjectName(QStringLiteral("NormalControlButton"));
        grid->addWidget(b, 1, column);
        // Column 0 holds the expanding filler, so columns 1 to 3 map to array places 0 to 2.
        buttons[column - 1] = b;
        ++column;
    }
    connect(buttons[0], &QToolButton::clicked, this, &CEncodeConfig::onApply);
    connect(buttons[1], &QToolButton::clicked, this, &CEncodeConfig::onOk);
    connect(buttons[2], &QToolButton::clicked, this, &CEncodeConfig::onConcel);
    connect(m_snapshot, &CConfigPageBase::saveConfig, this, &CEncodeConfig::saveConfig);
    connect(this, &CEncodeConfig::updateEncodeBitRateValue, m_media, &CEncodeMediaConfig::onUpdateEncodeBitRateValue);
    connect(this, &CEncodeConfig::updateQualifiedRate, m_media, &CEncodeMediaConfig::onUpdateQualifiedRate);
    connect(m_media, &CEncodeMediaConfig::getCodeStearmValue, this, &CEncodeConfig::getCodeStearmValue);
    connect(m_media, &CEncodeMediaConfig::getCodeStreamValueByFrameChanged, this,
            &CEncodeConfig::getCodeStreamValueByFrameChanged);
}

void CEncodeConfig::onApply()
{
    // The cast gives null when there is no current tab or its widget is not a configuration page;
    // nothing is saved then.
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CEncodeConfig::onOk()
{
    onApply();
    emit returnToMainPanel();
}

void CEncodeConfig::onConcel()
{
    emit returnToMainPanel();
}

void CEncodeConfig::showEvent(QShowEvent *event)
{
    m_tabs->setCurrentIndex(0);
    QWidget::showEvent(event);
}
