/*
 * Edits how a device reacts to five kinds of fault, all held in one configuration record but shown
 * one at a time. readRecord() lists the kinds the record's head bytes offer; choosing one makes
 * onEventSelected() store the form into the record for the previous kind, then load the new one.
 * m_shownKind names the kind whose values the form holds, or -1 for none, and guards against
 * storing them under another kind. writeRecord() stores the kind still on show.
 */
#include "CExceptionHandling.h"

#include "CConfigTarget.h"
#include "CStrictIntValidator.h"
#include "ConfigLog.h"
#include "ui_CExceptionHandling.h"

namespace {

struct Kind
{
    const char *text;
    size_t supported; // head byte that offers the kind
    // Counted from the start of the record, like block; the offsets named ScreenTip to WriteLog
    // below count from the block instead.
    size_t enable;
    size_t block; // the kind's linkage block
};

constexpr Kind Kinds[] = {
    {QT_TRANSLATE_NOOP("CExceptionHandling", "Storage Device Not Exist"), 9, 16, 20},
    {QT_TRANSLATE_NOOP("CExceptionHandling", "Storage Space Lack Alarm"), 8, 5148, 5156},
    {QT_TRANSLATE_NOOP("CExceptionHandling", "Storage Failure"), 7, 2576, 2580},
    {QT_TRANSLATE_NOOP("CExceptionHandling", "IP Conflict"), 5, 10288, 10292},
    {QT_TRANSLATE_NOOP("CExceptionHandling", "Network Abort"), 6, 7728, 7732},
};
constexpr int KindCount = int(std::size(Kinds));
// These are row numbers in Kinds. If the table is reordered they must follow, or the lower limit,
// reboot and record channel rows would go to the wrong kind.
constexpr int LowSpace = 1, StorageFailure = 2, IpConflict = 3, NetworkAbort = 4;

// Head bytes.
constexpr size_t PhoneReportOffered = 0, EmailOffered = 1, BuzzerOffered = 2, RecordOffered = 10, ScreenTipHidden = 11;
// In a kind's linkage block.
constexpr size_t ScreenTip = 2345, SendEmail = 2346, PhoneReport = 2347, Buzzer = 2348, WriteLog = 2352;

} // namespace

CExceptionHandling::CExceptionHandling(QWidget *parent) : CConfigPageBase(parent), m_ui(new Ui::CExceptionHandling)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CExceptionHandling"));
    initConfigBuffer(Type, &m_config, Size);
    m_ui->setupUi(this);
    m_ui->checkBoxWriteLog->hide();
    m_ui->lineEditLowerLimit->setValidator(new CStrictIntValidator(0, 99, m_ui->lineEditLowerLimit));
    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CConfigPageBase::onOK);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(m_ui->comboBoxExceptionHandlingEvent, &QComboBox::currentIndexChanged, this,
            &CExceptionHandling::onEventSelected);
    connect(m_ui->comboBoxRecordChannel, &QComboBox::currentIndexChanged, this,
            &CExceptionHandling::onSelectRecordChannel);
    connect(m_ui->checkBoxEnableRecord, &QCheckBox::stateChanged, this, &CExceptionHandling::onEnableChannelRecord);
    connect(m_ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CExceptionHandling::onEnableFunction);
    for (QToolButton *b : {m_ui->toolButtonApply, m_ui->toolButtonOK, m_ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

CExceptionHandling::~CExceptionHandling()
{
    delete m_ui;
}

// Pairs each box with its byte in the record, for loadKind() and storeKind() alike, so both use
// the same offsets. For kind 0 the buzzer box stands for byte 20 + 2348 = 2368.
QList<CExceptionHandling::Flag> CExceptionHandling::flagsOf(int kind) const
{
    const Kind &k = Kinds[kind];
    return {{m_ui->checkBoxEnable, k.enable},
            {m_ui->checkBoxBusser, k.block + Buzzer},
            {m_ui->checkBoxScreenTip, k.block + ScreenTip},
            {m_ui->checkBoxSendEmail, k.block + SendEmail},
            {m_ui->checkBoxWriteLog, k.block + WriteLog},
            {m_ui->checkBoxPMS, k.block + PhoneReport}};
}

bool CExceptionHandling::recordChannelsOffered() const
{
    const ConfigRecord r = record();
    // Byte 11 has two uses: not being 0 it hides the screen tip box in readRecord(), and here it
    // is needed along with byte 10 before record channels are offered.
    return r.uint8(RecordOffered) != 0 && r.uint8(ScreenTipHidden) != 0;
}

QString CExceptionHandling::channelText(int index, bool on) const
{
    QString text = QStringLiteral("%1%2").arg(tr("Channel")).arg(index + 1);
    if (on)
        text += QStringLiteral(" ") + tr("Enable");
    return text;
}

void CExceptionHandling::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update ExceptionHandling";
    // The record now holds the device's answer: the form's kind is not
    // carried into it.
    m_shownKind = -1;
    setChildWidgetsEnabled(nResult != 0, m_ui->toolButtonCancel);
    const ConfigRecord r = record();
    m_ui->checkBoxScreenTip->setVisible(r.uint8(ScreenTipHidden) == 0);
    QComboBox *events = m_ui->comboBoxExceptionHandlingEvent;
    // Clearing a filled list calls onEventSelected() with -1. With m_shownKind already reset, the
    // old form is not stored into the new record.
    events->clear();
    for (int kind = 0; kind < KindCount; ++kind)
        if (r.uint8(Kinds[kind].supported) != 0)
            events->addItem(tr(Kinds[kind].text), kind);
    events->setCurrentIndex(events->count() > 0 ? 0 : -1);
}

void CExceptionHandling::onEventSelected(int index)
{
    const ConfigRecord r = record();
    // The head bytes decide afresh at each selection, before loadKind() hides the mail and phone
    // boxes for the two network kinds. In the other order those boxes would reappear.
    m_ui->checkBoxPMS->setVisible(r.uint8(PhoneReportOffered) != 0);
    m_ui->checkBoxSendEmail->setVisible(r.uint8(EmailOffered) != 0);
    m_ui->checkBoxBusser->setVisible(r.uint8(BuzzerOffered) != 0);
    m_ui->checkBoxWriteLog->hide();
    // The boxes still hold the previous kind's values here; loadKind() would overwrite them and
    // lose the user's changes.
    if (m_shownKind >= 0)
        storeKind(m_shownKind);
    m_shownKind = -1;
    if (index < 0)
        return;
    // The list position is not the table row, as kinds that are not offered are left out: with
    // only rows 0 and 3 offered, position 1 carries 3.
    const int kind = m_ui->comboBoxExceptionHandlingEvent->itemData(index).toInt();
    if (kind < 0 || kind >= KindCount)
        return;
    loadKind(kind);
    m_shownKind = kind;
}

void CExceptionHandling::loadKind(int kind)
{
    const ConfigRecord r = record();
    for (const Flag &f : flagsOf(kind))
        f.box->setChecked(r.uint8(f.offset) != 0);
    // The enable box may keep its state across kinds: the rule runs anyway.
    onEnableFunction(m_ui->checkBoxEnable->checkState());
    const QList<QWidget *> recordRow = {m_ui->labelRecord, m_ui->comboBoxRecordChannel, m_ui->checkBoxEnableRecord};
    const QList<QWidget *> lowerLimitRow = {m_ui->labelLowerLimit, m_ui->lineEditLowerLimit, m_ui->labelPercent};
    auto show = [](const QList<QWidget *> &row, bool on) {
        for (QWidget *w : row)
            w->setVisible(on);
    };
    show(lowerLimitRow, kind == LowSpace);
    if (kind == LowSpace)
        m_ui->lineEditLowerLimit->setText(QString::number(r.int32(LowerLimit)));
    m_ui->checkBoxAutoReboot->setVisible(kind == StorageFailure && CConfigTarget::current().ability(AutoRebootAbility));
    if (kind == StorageFailure)
        m_ui->checkBoxAutoReboot->setChecked(r.uint8(AutoReboot) != 0);
    if (kind == IpConflict || kind == NetworkAbort) {
        m_ui->checkBoxSendEmail->hide();
        m_ui->checkBoxPMS->hide();
    }
    const bool channels = kind == NetworkAbort && recordChannelsOffered();
    show(recordRow, channels);
    if (!channels)
        return;
    QComboBox *list = m_ui->comboBoxRecordChannel;
    list->clear();
    // The record has a flag for 128 channels.
    const int n = ConfigRecord::clampCount(CConfigTarget::current().nAnalogChannels, RecordRoom);
    for (int i = 0; i < n; ++i) {
        const bool on = r.uint8(Kinds[NetworkAbort].block + size_t(i)) != 0;
        // The item's data holds the channel's flag while the form is in use;
        // onEnableChannelRecord() changes it and storeKind() copies it to the record.
        list->addItem(channelText(i, on), on);
    }
    if (n > 0)
        list->setCurrentIndex(0);
}

void CExceptionHandling::storeKind(int kind)
{
    ConfigRecord r = record();
    // A byte other than 0 or 1 goes back as read unless its box was changed.
    for (const Flag &f : flagsOf(kind))
        if (f.box->isChecked() != (r.uint8(f.offset) != 0))
            r.setUInt8(f.offset, f.box->isChecked() ? 1 : 0);
    if (kind == LowSpace)
        r.setInt32(LowerLimit, m_ui->lineEditLowerLimit->text().toInt());
    if (kind == StorageFailure && m_ui->checkBoxAutoReboot->isChecked() != (r.uint8(AutoReboot) != 0))
        r.setUInt8(AutoReboot, m_ui->checkBoxAutoReboot->isChecked() ? 1 : 0);
    // Without the offer the list is not this record's: the flags stay as read.
    if (kind == NetworkAbort && recordChannelsOffered()) {
        QComboBox *list = m_ui->comboBoxRecordChannel;
        const size_t flags = Kinds[NetworkAbort].block;
        // Every flag is rewritten, also those past the end of the list: with 16 channels listed,
        // flags 16 to 127 become 0.
        for (int i = 0; i < RecordRoom; ++i)
            r.setUInt8(flags + size_t(i), i < list->count() && list->itemData(i).toBool() ? 1 : 0);
    }
}

bool CExceptionHandling::writeRecord()
{
    // The other kinds were stored when the user moved away from them, so just the one on show is
    // left. m_shownKind stays set, so later changes to the form are stored by the next call too.
    if (m_shownKind >= 0)
        storeKind(m_shownKind);
    return true;
}

void CExceptionHandling::onSelectRecordChannel(int index)
{
    // If this changes the box, onEnableChannelRecord() runs and puts the same value back into the
    // same item, so looking through the channels changes no flag.
    if (index >= 0)
        m_ui->checkBoxEnableRecord->setChecked(m_ui->comboBoxRecordChannel->itemData(index).toBool());
}

void CExceptionHandling::onEnableChannelRecord(int state)
{
    QComboBox *list = m_ui->comboBoxRecordChannel;
    const int c = list->currentIndex();
    if (c < 0)
        return;
    list->setItemText(c, channelText(c, state == Qt::Checked));
    list->setItemData(c, state == Qt::Checked);
}

void CExceptionHandling::onEnableFunction(int state)
{
    // The spared widgets stay usable while the kind is off; otherwise the user could not switch it
    // on again, choose another kind or save. Widgets deeper down follow their parent, so direct
    // children are enough.
    const QList<QWidget *> spared = {m_ui->comboBoxExceptionHandlingEvent,
                                     m_ui->labelEventTag,
                                     m_ui->checkBoxEnable,
                                     m_ui->toolButtonApply,
                                     m_ui->toolButtonOK,
                                     m_ui->toolButtonCancel};
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!spared.contains(w) && w != overlay())
            w->setEnabled(state == Qt::Checked);
}
