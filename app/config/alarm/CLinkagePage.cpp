/*
 * Moves an event record between its buffer and the page's widgets, with the offsets taken from the
 * layout given at construction. A derived page calls setUpLinkage() once its form exists;
 * readRecord() then fills the linkage rows before readOwn(), and collect() runs writeOwn() before
 * the rows are saved.
 */
#include "CLinkagePage.h"

#include "CAlarmPeriod.h"
#include "ConfigLog.h"

#include <QCheckBox>
#include <QToolButton>

CLinkagePage::CLinkagePage(QWidget *parent, const LinkagePageLayout &layout) : CAlarmEventPage(parent), m_layout(layout)
{
    initConfigBuffer(layout.type, &m_config, layout.size);
}

void CLinkagePage::setUpLinkage(QCheckBox *enable)
{
    m_enable = enable;
    m_period = new CAlarmPeriod(this);
    m_linkage = new CAlarmLinkage(this, m_layout.context, m_period, m_layout.interval);
    connect(enable, &QCheckBox::stateChanged, this, &CLinkagePage::onEnableCheckStatusChanged);
    // Found by their form names, before the page gives them the style
    // sheet's.
    for (const char *name : {"toolButtonApply", "toolButtonOK", "toolButtonCancel"})
        if (auto *b = findChild<QToolButton *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            m_buttons.append(b);
    m_cancel = findChild<QToolButton *>(QStringLiteral("toolButtonCancel"), Qt::FindDirectChildrenOnly);
}

LinkageHeader CLinkagePage::header(const ConfigRecord &r) const
{
    return LinkageHeader::read(r, m_layout.offers, m_layout.channelsA, m_layout.channelsB, m_layout.alarmOutputs);
}

void CLinkagePage::onEnableCheckStatusChanged(int state)
{
    QList<QWidget *> spared = m_buttons;
    spared.append(m_enable);
    m_linkage->applyEnableRule(state, spared);
}

void CLinkagePage::readRecord(int nResult)
{
    if (*m_layout.debugLine)
        qCDebug(lcConfig) << m_layout.debugLine;
    const ConfigRecord r = record();
    m_linkage->setBlock(ConfigRecord(r.data() + m_layout.block, CAlarmLinkage::BlockSize));
    m_linkage->setAllChildrenEnabled(nResult != 0, m_cancel);
    const bool on = r.uint8(m_layout.enableByte) != 0;
    // Called directly because setChecked() emits stateChanged only on a change: a second record
    // with the same flag would otherwise leave the widgets as setAllChildrenEnabled() set them.
    onEnableCheckStatusChanged(on ? Qt::Checked : Qt::Unchecked);
    m_enable->setChecked(on);
    m_linkage->load(header(r));
    readOwn(r);
}

bool CLinkagePage::collect()
{
    ConfigRecord r = record();
    // The flag is stored as exactly 1 or 0, whatever non-zero value the record held before.
    r.setUInt8(m_layout.enableByte, m_enable->isChecked() ? 1 : 0);
    writeOwn(r);
    return m_linkage->save();
}
