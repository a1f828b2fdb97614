/*
 * Connects the linkage widgets of a configuration page, found by object name, with one block of
 * its record. setBlock() has to choose the block first; load() then fills the widgets from it, and
 * save() checks the delays and writes the values back. In between, the channel lists hold the
 * pending edits in their item data: an on/off flag per channel, or a packed operation and
 * parameter for PTZ. The slots copy between the current list entry and the boxes and fields beside
 * it. Pages may lack some of these widgets, so the pointers can be null and are tested before use.
 */
#include "CAlarmLinkage.h"

#include "CAlarmPeriod.h"
#include "CConfigPageBase.h"
#include "CConfigTarget.h"
#include "CLoadingWidget.h"
#include "CStrictIntValidator.h"
#include "ConfigListMapping.h"
#include "FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>

namespace {

// The position in this table is the operation code stored in the block, 0 to 3, and also the row
// in the operation list. The macro just marks the texts for translation; pageText() translates
// them when they are shown.
const char *const OperationNames[] = {
    QT_TRANSLATE_NOOP("CAlarmLinkage", "None"), QT_TRANSLATE_NOOP("CAlarmLinkage", "Preset"),
    QT_TRANSLATE_NOOP("CAlarmLinkage", "Cruise"), QT_TRANSLATE_NOOP("CAlarmLinkage", "Pattern")};

// Ties an OFF/ON list to its byte in the block, so that load() and save() walk one table and
// cannot disagree on an offset.
struct Switch
{
    const char *combo;
    size_t offset;
};

// In the order a load and a save take them.
constexpr Switch Switches[] = {{"comboBoxShowMessage", CAlarmLinkage::ShowMessage},
                               {"comboBoxSendEmail", CAlarmLinkage::SendEmail},
                               {"comboBoxWriteLog", CAlarmLinkage::WriteLog},
                               {"comboBoxPhoneReport", CAlarmLinkage::PhoneReport},
                               {"comboBoxFTP", CAlarmLinkage::Ftp},
                               {"comboBoxBuzzer", CAlarmLinkage::Buzzer}};

} // namespace

// Gathers from the record's header what load() needs to know. A negative offset in offerBytes
// means the page does not offer that row, and a negative alarmOutputs means there are no outputs;
// neither is then read from the record.
LinkageHeader LinkageHeader::read(const ConfigRecord &record, const int offerBytes[6], size_t channelsA,
                                  size_t channelsB, int alarmOutputs)
{
    LinkageHeader h;
    // Only the sum counts; each part is clamped to the flag room first (a
    // negative part counts as none), so the sum cannot overflow.
    h.channels = ConfigRecord::clampCount(record.int32(channelsA), CAlarmLinkage::FlagRoom) +
                 ConfigRecord::clampCount(record.int32(channelsB), CAlarmLinkage::FlagRoom);
    h.alarmOutputs =
        alarmOutputs < 0 ? 0 : ConfigRecord::clampCount(record.int32(size_t(alarmOutputs)), CAlarmLinkage::FlagRoom);
    // The order here must match offerBytes: with {0, 9, 10, 4, 8, 5} the record row follows byte 9
    // and the PTZ row byte 8.
    bool *offers[6] = {&h.phoneReport, &h.record, &h.snapshot, &h.ftp, &h.ptz, &h.writeLog};
    for (int i = 0; i < 6; ++i)
        *offers[i] = offerBytes[i] >= 0 && record.uint8(size_t(offerBytes[i])) != 0;
    // Depends on the type of the current device, not on a byte of the record.
    h.showMessage = CConfigTarget::current().nDeviceType != 2;
    return h;
}

// Becomes a child of the page and is deleted with it. The page's form must already be set up,
// since widgets created later are not picked up.
CAlarmLinkage::CAlarmLinkage(QWidget *page, const char *context, CAlarmPeriod *period, bool withInterval)
    : QObject(page), m_page(page), m_context(context), m_period(period), m_interval(withInterval),
      m_alarmOutBelow(QT_TRANSLATE_NOOP("CAlarmLinkage", "The time of alarmout delay must be more than the 10!")),
      m_alarmOutAbove(QT_TRANSLATE_NOOP("CAlarmLinkage", "The time of alarmout delay must be less than the 3000!"))
{
    m_record = find<QComboBox>("comboBoxRecordChannel");
    m_alarmOut = find<QComboBox>("comboBoxAlarmOutChannel");
    m_snapshot = find<QComboBox>("comboBoxSnapshotChannel");
    m_tour = find<QComboBox>("comboBoxTourChannel");
    m_ptz = find<QComboBox>("comboBoxPTZActivitionChannel");
    m_operation = find<QComboBox>("comboBoxPTZActionOpr");
    m_recordBox = find<QCheckBox>("checkBoxEnableRecord");
    m_alarmOutBox = find<QCheckBox>("checkBoxEnableAlarmOut");
    m_snapshotBox = find<QCheckBox>("checkBoxEnableSnapshot");
    m_tourBox = find<QCheckBox>("checkBoxEnableTour");
    m_recordDelay = find<QLineEdit>("lineEditRecordDelay");
    m_alarmOutDelay = find<QLineEdit>("lineEditAlarmOutDelay");
    m_param = find<QLineEdit>("lineEditPTZActivitionParam");
    m_intervalEdit = withInterval ? find<QLineEdit>("lineEditInterval") : nullptr;

    // Refilled so that the row number equals the stored byte: 0 is OFF, 1 is ON.
    for (const char *name : {"comboBoxShowMessage", "comboBoxBuzzer", "comboBoxSendEmail", "comboBoxFTP",
                             "comboBoxWriteLog", "comboBoxPhoneReport"})
        if (QComboBox *c = find<QComboBox>(name)) {
            c->clear();
            c->addItem(pageText("OFF"));
            c->addItem(pageText("ON"));
        }
    // Values above a maximum cannot be typed at all.
    if (m_intervalEdit)
        m_intervalEdit->setValidator(new CStrictIntValidator(0, 600, m_intervalEdit));
    // The validators start at 0, while save() asks for at least 10 in both delay fields.
    if (m_recordDelay)
        m_recordDelay->setValidator(new CStrictIntValidator(0, 300, m_recordDelay));
    if (m_alarmOutDelay)
        m_alarmOutDelay->setValidator(new CStrictIntValidator(0, 3000, m_alarmOutDelay));
    if (m_param)
        m_param->setValidator(new CStrictIntValidator(0, 255, m_param));

    // These connections stay active while load() refills the lists. When the first entry is added
    // it becomes current, and the slot sets the check box beside the list from it; load() has no
    // code of its own for that.
    if (m_alarmOut)
        connect(m_alarmOut, &QComboBox::currentIndexChanged, this, &CAlarmLinkage::onAlarmOutChannelSelected);
    if (m_record)
        connect(m_record, &QComboBox::currentIndexChanged, this, &CAlarmLinkage::onRecordChannelSelected);
    if (m_snapshot)
        connect(m_snapshot, &QComboBox::currentIndexChanged, this, &CAlarmLinkage::onSnapshotChannelSelected);
    if (m_tour)
        connect(m_tour, &QComboBox::currentIndexChanged, this, &CAlarmLinkage::onTourChannelSelected);
    if (m_alarmOutBox)
        connect(m_alarmOutBox, &QCheckBox::stateChanged, this, &CAlarmLinkage::onAlarmOutEnableStatusChanged);
    if (m_recordBox)
        connect(m_recordBox, &QCheckBox::stateChanged, this, &CAlarmLinkage::onRecordEnableStatusChanged);
    if (m_snapshotBox)
        connect(m_snapshotBox, &QCheckBox::stateChanged, this, &CAlarmLinkage::onSnapshotEnableStatusChanged);
    if (m_tourBox)
        connect(m_tourBox, &QCheckBox::stateChanged, this, &CAlarmLinkage::onTourEnableStatusChanged);
    if (m_operation)
        connect(m_operation, &QComboBox::currentIndexChanged, this, &CAlarmLinkage::onPTZActiveOprSelected);
    if (m_ptz)
        connect(m_ptz, &QComboBox::currentIndexChanged, this, &CAlarmLinkage::onPTZActivitionChannelSelected);
    // textEdited is emitted for typing but not for setText(), so filling the field from code does
    // not write back into the list.
    if (m_param)
        connect(m_param, &QLineEdit::textEdited, this, &CAlarmLinkage::onPTZActivitionParamEdit);
    // The button goes by either of two names, depending on the page. It is renamed below, so
    // neither lookup would find it a second time.
    QToolButton *periodButton = find<QToolButton>("toolButtonPeriodSetting");
    if (!periodButton)
        periodButton = find<QToolButton>("toolButtoPeriodSetting");
    if (periodButton) {
        connect(periodButton, &QToolButton::clicked, this, &CAlarmLinkage::onBtnPeriodSetting);
        periodButton->setObjectName(QStringLiteral("NormalControlButton"));
    }
    if (m_period)
        connect(m_period, &CAlarmPeriod::getAlarmPeriod, this, &CAlarmLinkage::onGetAlarmPeriod);
}

// Looks at direct children of the page alone; a widget moved into a group box or another container
// would no longer be found. Gives null when there is no such child.
template <class T> T *CAlarmLinkage::find(const char *name) const
{
    return m_page->findChild<T *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// Translates in the page's own context. Without a translation Qt returns the source text, so the
// result is still readable.
QString CAlarmLinkage::pageText(const char *text) const
{
    const QString own = QCoreApplication::translate(m_context, text);
    return own;
}

// Indexes count from 0 and labels from 1: index 2, switched on, reads "Channel3 Enable" in the
// untranslated texts.
QString CAlarmLinkage::channelText(int index, bool selected) const
{
    QString text = QStringLiteral("%1%2").arg(pageText("Channel")).arg(index + 1);
    if (selected)
        text += QStringLiteral(" ") + pageText("Enable");
    return text;
}

// Operation 1 with parameter 12 on index 0 reads "Channel1-Preset-12"; None has no parameter. A
// code outside 0 to 3 borrows the name None but still shows its parameter, as in
// "Channel1-None-5".
QString CAlarmLinkage::ptzText(int index, int operation, const QString &parameter) const
{
    const QString name = pageText(OperationNames[operation >= 0 && operation <= 3 ? operation : 0]);
    if (operation == 0)
        return QStringLiteral("%1%2-%3").arg(pageText("Channel")).arg(index + 1).arg(name);
    return QStringLiteral("%1%2-%3-%4").arg(pageText("Channel")).arg(index + 1).arg(name, parameter);
}

// Names the page does not have are passed over, so one list can serve forms that differ in their
// labels.
void CAlarmLinkage::showRow(const QList<const char *> &names, bool shown)
{
    for (const char *n : names)
        if (QWidget *w = find<QWidget>(n))
            w->setVisible(shown);
}

// Lists one entry per flag byte, with the state both in the text and as item data. The data is
// what the slots read and rewrite.
void CAlarmLinkage::fillFlags(QComboBox *list, size_t offset, int count)
{
    if (!list)
        return;
    list->clear();
    // A count past the field's room lists the room: there is no byte for more.
    const int n = ConfigRecord::clampCount(count, FlagRoom);
    for (int i = 0; i < n; ++i) {
        const bool on = m_block.uint8(offset + size_t(i)) != 0;
        list->addItem(channelText(i, on), on);
    }
}

// Fills the widgets from the current block and shows the rows that the header offers. Hidden rows
// are filled too, because save() writes their values back as well.
void CAlarmLinkage::load(const LinkageHeader &h)
{
    showRow({"labelAlarmOut", "comboBoxAlarmOutChannel", "checkBoxEnableAlarmOut", "labelDelayAlarmOut",
             "lineEditAlarmOutDelay", "labelSecondAlarmOut", "labelSecondsAlarmOut"},
            h.alarmOutputs > 0);
    fillFlags(m_alarmOut, AlarmOutFlags, h.alarmOutputs);
    if (m_alarmOut && m_alarmOut->count() > 0)
        m_alarmOut->setCurrentIndex(0);
    if (m_intervalEdit)
        m_intervalEdit->setText(QString::number(m_block.int32(Interval)));
    if (m_alarmOutDelay)
        m_alarmOutDelay->setText(QString::number(m_block.int32(AlarmOutDelay)));

    showRow({"labelRecord", "comboBoxRecordChannel", "checkBoxEnableRecord", "labelDelayRecord", "lineEditRecordDelay",
             "labelSecondRecord", "labelSecondsRecord"},
            h.record);
    fillFlags(m_record, RecordFlags, h.channels);
    if (m_recordDelay)
        m_recordDelay->setText(QString::number(m_block.int32(RecordDelay)));

    showRow({"labelSnapshot", "comboBoxSnapshotChannel", "checkBoxEnableSnapshot"}, h.snapshot);
    fillFlags(m_snapshot, SnapshotFlags, h.channels);
    showRow({"labelTour", "comboBoxTourChannel", "checkBoxEnableTour"}, h.channels > 1);
    fillFlags(m_tour, TourFlags, h.channels);

    showRow({"labelPTZLink", "comboBoxPTZActivitionChannel", "comboBoxPTZActionOpr", "lineEditPTZActivitionParam"},
            h.ptz);
    // The operation list must be complete before the PTZ channels are added: the first channel
    // becomes current at once, and its slot then selects a row in this list.
    if (m_operation) {
        m_operation->clear();
        for (const char *name : OperationNames)
            m_operation->addItem(pageText(name));
    }
    // Starts hidden, since None takes no parameter. Selecting a channel with another listed
    // operation shows it again through onPTZActiveOprSelected().
    if (m_param)
        m_param->hide();
    if (m_ptz) {
        m_ptz->clear();
        const int n = ConfigRecord::clampCount(h.channels, PtzRoom);
        for (int i = 0; i < n; ++i) {
            // A channel takes eight bytes, the operation followed by the parameter, both 32 bits
            // wide.
            const int op = m_block.int32(PtzEntries + 8 * size_t(i));
            const int param = m_block.int32(PtzEntries + 8 * size_t(i) + 4);
            // The item data packs the operation into the upper and the parameter into the lower 16
            // bits: operation 1 with parameter 12 becomes 65548. Of larger values the low 16 bits
            // are kept.
            m_ptz->addItem(ptzText(i, op, QString::number(param)),
                           int((uint32_t(op) << 16) | (uint32_t(param) & 0xFFFF)));
        }
    }

    showRow({"labelWriteLog", "comboBoxWriteLog"}, h.writeLog);
    showRow({"labelPMS", "comboBoxPhoneReport"}, h.phoneReport);
    showRow({"labelFTP", "comboBoxFTP"}, h.ftp && !h.ftpNeverShown);
    // With keepShowMessage set, the row stays as an earlier load left it.
    if (!h.keepShowMessage)
        showRow({"labelShowMessage", "comboBoxShowMessage"}, h.showMessage);
    // A switch byte that is neither 0 nor 1 selects nothing and goes back as
    // read unless the user picks a value.
    for (const Switch &s : Switches)
        ConfigListMapping::load(m_block, s.offset, ConfigListMapping::Byte, find<QComboBox>(s.combo));
    if (m_period) {
        const QByteArray table = m_block.bytes(Period, CAlarmPeriod::TableSize);
        m_period->setTimePreiod(table.isEmpty() ? nullptr : table.constData(), true);
    }
}

// Returns true, after telling the user, when the delay must hold the save back. Both limits are
// allowed values: for 10 to 3000, 9 and 3001 are refused.
bool CAlarmLinkage::delayOutOfRange(QLineEdit *edit, int low, int high, const char *below, const char *above) const
{
    // A delay the user cannot see or change cannot be mended on the page, so
    // it never holds a save back.
    if (!edit || edit->isHidden() || !edit->isEnabledTo(m_page))
        return false;
    // An empty field converts to 0 and is therefore refused as too small.
    const int value = edit->text().toInt();
    if (value < low) {
        FancyMessageBox::showMessage(pageText(below));
        return true;
    }
    if (value > high) {
        FancyMessageBox::showMessage(pageText(above));
        return true;
    }
    return false;
}

// Writes the widgets into the block, going from field to field, and stops at the first delay out
// of range. What was stored before that point remains in the block, so false does not mean that
// the block is unchanged.
bool CAlarmLinkage::save()
{
    auto *base = qobject_cast<CConfigPageBase *>(m_page);
    // Stores the channel flags of a list and the byte that sums them up. The room is checked first
    // because getCheckedMask() gets a bare pointer without a length. On a page not derived from
    // CConfigPageBase, base is null and the flags stay as read.
    auto mask = [&](QComboBox *list, size_t flags, size_t on) {
        if (!list || !base || !m_block.fits(flags, FlagRoom))
            return;
        m_block.setUInt8(on, base->getCheckedMask(m_block.data() + flags, list) ? 1 : 0);
    };
    mask(m_alarmOut, AlarmOutFlags, AlarmOutOn);
    if (m_alarmOutDelay) {
        if (delayOutOfRange(m_alarmOutDelay, 10, 3000, m_alarmOutBelow, m_alarmOutAbove))
            return false;
        m_block.setInt32(AlarmOutDelay, m_alarmOutDelay->text().toInt());
    }
    if (m_intervalEdit)
        m_block.setInt32(Interval, m_intervalEdit->text().toInt());
    mask(m_record, RecordFlags, RecordOn);
    if (m_recordDelay) {
        if (delayOutOfRange(m_recordDelay, 10, 300,
                            QT_TRANSLATE_NOOP("CAlarmLinkage", "The time of record delay must be more than the 10!"),
                            QT_TRANSLATE_NOOP("CAlarmLinkage", "The time of record delay must be less than the 300!")))
            return false;
        m_block.setInt32(RecordDelay, m_recordDelay->text().toInt());
    }
    mask(m_snapshot, SnapshotFlags, SnapshotOn);
    mask(m_tour, TourFlags, TourOn);
    if (m_ptz) {
        const int n = qMin(m_ptz->count(), PtzRoom);
        for (int i = 0; i < n; ++i) {
            // Undoes the packing of load(): 65548 gives operation 1 and parameter 12.
            const int d = m_ptz->itemData(i).toInt();
            m_block.setInt32(PtzEntries + 8 * size_t(i), d >> 16);
            m_block.setInt32(PtzEntries + 8 * size_t(i) + 4, d & 0xFFFF);
        }
        // Set whenever the page has a PTZ list, even if the operation of every channel is None.
        m_block.setUInt8(PtzOn, 1);
    }
    for (const Switch &s : Switches)
        ConfigListMapping::store(m_block, s.offset, ConfigListMapping::Byte, find<QComboBox>(s.combo));
    return true;
}

// Enables or disables the page's direct children by the state of a check box. The spared widgets,
// which should include that box, keep their state, or the user could not switch the page on again.
void CAlarmLinkage::applyEnableRule(int state, const QList<QWidget *> &spared)
{
    const QWidget *overlay = nullptr;
    // On a page with a loading overlay, the overlay is left alone because it is not part of the
    // form.
    if (auto *loading = qobject_cast<CLoadingWidget *>(m_page))
        overlay = loading->overlay();
    for (QWidget *w : m_page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != overlay && !spared.contains(w))
            w->setEnabled(state == Qt::Checked);
}

// Does the same with a plain flag and leaves out the cancel button, so that a disabled page can
// still be closed.
void CAlarmLinkage::setAllChildrenEnabled(bool on, QWidget *cancel)
{
    const QWidget *overlay = nullptr;
    if (auto *loading = qobject_cast<CLoadingWidget *>(m_page))
        overlay = loading->overlay();
    for (QWidget *w : m_page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != overlay && w != cancel)
            w->setEnabled(on);
}

// Shows the state of the newly selected channel. If the box changes, its signal leads to
// rewriteCurrent(), which does no harm: the list already stands on the new channel and gets its
// own state again. An index of -1, as sent by clear(), unchecks the box.
void CAlarmLinkage::selectFrom(QComboBox *list, QCheckBox *box, int index)
{
    if (!list || !box)
        return;
    box->setChecked(index >= 0 && list->itemData(index).toBool());
}

// Stores the box's state in the current entry, text and data together, since save() goes by the
// list and not by the box.
void CAlarmLinkage::rewriteCurrent(QComboBox *list, int state)
{
    if (!list)
        return;
    const int c = list->currentIndex();
    // No entry is current while the list is being cleared, although the box may change then.
    if (c < 0)
        return;
    list->setItemText(c, channelText(c, state == Qt::Checked));
    list->setItemData(c, state == Qt::Checked);
}

void CAlarmLinkage::onRecordChannelSelected(int index)
{
    selectFrom(m_record, m_recordBox, index);
}

void CAlarmLinkage::onAlarmOutChannelSelected(int index)
{
    selectFrom(m_alarmOut, m_alarmOutBox, index);
}

void CAlarmLinkage::onSnapshotChannelSelected(int index)
{
    selectFrom(m_snapshot, m_snapshotBox, index);
}

void CAlarmLinkage::onTourChannelSelected(int index)
{
    selectFrom(m_tour, m_tourBox, index);
}

void CAlarmLinkage::onRecordEnableStatusChanged(int state)
{
    rewriteCurrent(m_record, state);
}

void CAlarmLinkage::onAlarmOutEnableStatusChanged(int state)
{
    rewriteCurrent(m_alarmOut, state);
}

void CAlarmLinkage::onSnapshotEnableStatusChanged(int state)
{
    rewriteCurrent(m_snapshot, state);
}

void CAlarmLinkage::onTourEnableStatusChanged(int state)
{
    rewriteCurrent(m_tour, state);
}

void CAlarmLinkage::onPTZActivitionChannelSelected(int index)
{
    if (index < 0 || !m_ptz || !m_operation)
        return;
    const int d = m_ptz->itemData(index).toInt();
    if (m_param)
        m_param->setText(QString::number(d & 0xFFFF));
    // A stored code the list lacks, such as 7, leaves it without a selection.
    // onPTZActiveOprSelected() returns for -1, so the channel keeps its stored value unless the
    // user picks an operation.
    m_operation->setCurrentIndex(d >> 16);
}

// Puts a new operation into the current channel and keeps its parameter: changing 65548 to Cruise
// gives 131084, operation 2 with parameter 12. It also runs while load() fills the operation list,
// which is why an empty PTZ list is accepted.
void CAlarmLinkage::onPTZActiveOprSelected(int op)
{
    if (op < 0 || !m_ptz || m_ptz->count() == 0 || m_ptz->currentIndex() < 0)
        return;
    const int c = m_ptz->currentIndex();
    const int param = m_ptz->itemData(c).toInt() & 0xFFFF;
    if (m_param) {
        m_param->setVisible(op != 0);
        m_param->setText(QString::number(param));
    }
    m_ptz->setItemText(c, ptzText(c, op, QString::number(param)));
    m_ptz->setItemData(c, int((uint32_t(op) << 16) | uint32_t(param)));
}

// Takes over the parameter as it is typed. The entry shows the text itself while the data holds
// its number, so an emptied field counts as 0.
void CAlarmLinkage::onPTZActivitionParamEdit(const QString &text)
{
    if (!m_ptz || !m_operation || m_ptz->currentIndex() < 0 || m_operation->currentIndex() < 0)
        return;
    const int c = m_ptz->currentIndex();
    // The list is filled from OperationNames, so a row that is not negative is a valid index into
    // that table.
    const int op = m_operation->currentIndex();
    const QString name = pageText(OperationNames[op]);
    m_ptz->setItemText(c, QStringLiteral("%1%2-%3-%4").arg(pageText("Channel")).arg(c + 1).arg(name, text));
    m_ptz->setItemData(c, int((uint32_t(op) << 16) | (uint32_t(text.toInt()) & 0xFFFF)));
}

void CAlarmLinkage::onBtnPeriodSetting()
{
    if (!m_period)
        return;
    // The dialog is given the block's table at each opening, so it starts from what was last
    // accepted and not from what it showed last.
    const QByteArray table = m_block.bytes(Period, CAlarmPeriod::TableSize);
    m_period->setTimePreiod(table.isEmpty() ? nullptr : table.constData(), true);
    // show() leaves the page usable beside the dialog, while open() blocks the page until the
    // dialog is closed.
    if (m_modeless)
        m_period->show();
    else
        m_period->open();
}

// The period reaches the block here, when the dialog reports it; save() does not write it.
void CAlarmLinkage::onGetAlarmPeriod()
{
    if (m_period)
        m_block.setBytes(Period, m_period->periodTable());
}
