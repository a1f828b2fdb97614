/*
 * Hosts the alarm input and output pages in a tab widget that stays empty until the first showing.
 * Each show event replaces both pages, so no page state is carried over from one showing to the
 * next. The buttons act on the current page only, and OK and Cancel both end in returnToMainPanel,
 * which the owner has to handle.
 */
#include "CAlarmIOConfig.h"

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"

#include <QFrame>
#include <QGridLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

namespace {

QToolButton *controlButton(const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setFixedSize(80, 35);
    b->setObjectName(QStringLiteral("NormalControlButton"));
    return b;
}

} // namespace

CAlarmIOConfig::CAlarmIOConfig(QWidget *parent)
    : QWidget(parent), m_tabs(new QTabWidget(this)), m_apply(controlButton(tr("Apply"), this)),
      m_ok(controlButton(tr("OK"), this)), m_cancel(controlButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CAlarmIOConfig"));
    auto *layout = new QGridLayout(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_tabs, 0, 0, 1, 4);
    auto *stretch = new QFrame(this);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(stretch, 1, 0);
    layout->addWidget(m_apply, 1, 1);
    layout->addWidget(m_ok, 1, 2);
    layout->addWidget(m_cancel, 1, 3);
    connect(m_apply, &QToolButton::clicked, this, &CAlarmIOConfig::onApply);
    connect(m_ok, &QToolButton::clicked, this, &CAlarmIOConfig::onOk);
    connect(m_cancel, &QToolButton::clicked, this, &CAlarmIOConfig::returnToMainPanel);
}

// Only direct children are switched, Cancel included. The pages follow through the tab widget, and
// a control that a page disabled itself stays disabled when the rest is enabled again.
void CAlarmIOConfig::setChildrenEnabled(bool on)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->setEnabled(on);
}

void CAlarmIOConfig::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show) {
        // The pages of the previous showing go with their unapplied edits.
        while (m_tabs->count() > 0) {
            // Fetched before removeTab, which only detaches the page; afterwards index 0 is
            // already the next page.
            QWidget *page = m_tabs->widget(0);
            m_tabs->removeTab(0);
            page->deleteLater();
        }
        m_tabs->addTab(new CAlarmInputConfig(this), tr("Alarm Input"));
        m_tabs->addTab(new CAlarmOutputConfig(this), tr("Alarm Output"));
        m_tabs->setCurrentIndex(0);
    }
    QWidget::showEvent(event);
}

void CAlarmIOConfig::onApply()
{
    // The cast gives null when there is no current page, as before the first showing, and nothing
    // is saved.
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CAlarmIOConfig::onOk()
{
    // The save's outcome is not looked at: the panel is left either way.
    onApply();
    emit returnToMainPanel();
}
