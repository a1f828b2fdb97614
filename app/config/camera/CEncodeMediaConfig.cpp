/*
 * Edits the main and extra stream settings of one channel directly in the page's configuration
 * record. readRecord fills the widgets with m_loaded down, so the slots that write the record stay
 * quiet; once it is up, a changed list writes its field and emits a request for bit rates. The
 * answer refills the rate list and, after a resolution change, may run checkEncodeBudget, which
 * narrows the extra stream's choices. writeRecord then stores what the slots have not written yet,
 * such as the check boxes and the smart-encoding choice.
 */
#include "CEncodeMediaConfig.h"

#include "ui_CEncodeMediaConfig.h"

#include "CConfigTarget.h"
#include "CMultiChannelConfig.h"
#include "ConfigListMapping.h"
#include "ConfigLog.h"
#include "EncodeBudget.h"
#include "EncodeCompression.h"
#include "EncodeConfigInfo.h"

#include <QSignalBlocker>

#include <cstring>

using E = EncodeConfigInfo;

namespace {

constexpr int H265xFlag = 195;
constexpr int IpCamera = 2;
// The number of the extra stream in requests; E::Extra is something else, the byte offset of that
// stream's format in a channel entry.
constexpr int Extra = 1;

int positionOf(const ConfigRecord &r, size_t list, int position)
{
    // The index of the position-th offered row, or -1.
    int n = 0;
    // n advances only on offered rows, so position counts list entries, not table rows. With the
    // flags 0, 1, 0, 1, position 1 passes row 1 and returns row 3.
    for (int i = 0; i < EncodeResolutionTable::Count; ++i)
        if (r.int32(list + 4 * size_t(i)) != 0 && n++ == position)
            return i;
    return -1;
}

// Smart-encoding value v of a stream from (on, mode), and back.
int smartValue(int on, int mode)
{
    // The pair (1, 0) gives 1 and (0, 1) gives 2; other pairs, (1, 1) among them, count as 0.
    // writeRecord splits the value back into the same pairs, so the two must change together.
    if (on == 1 && mode == 0)
        return 1;
    if (on == 0 && mode == 1)
        return 2;
    return 0;
}

} // namespace

CEncodeMediaConfig::CEncodeMediaConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CEncodeMediaConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CEncodeMediaConfig"));
    ui->setupUi(this);
    ui->checkBoxSmartH264Enable->hide();
    ui->comboBoxCompressionExtra->hide();
    initConfigBuffer(Type, &m_pConfig, E::Length);
    // The record holds quality as position + 1, so "Worst" is 1 and "Best" is 6; the order of the
    // texts is part of the stored format.
    for (QComboBox *q : {ui->comboBoxQualityMain, ui->comboBoxQualityExtra})
        for (const char *text : {"Worst", "Worse", "General", "Good", "Better", "Best"})
            q->addItem(tr(text));
    // The position is the stored value: 0 for CBR and 1 for VBR. applyControl and lockForSmart
    // rely on these positions.
    for (QComboBox *c : {ui->comboBoxStreamCtrlMain, ui->comboBoxStreamCtrlExtra}) {
        c->addItem(QStringLiteral("CBR"));
        c->addItem(QStringLiteral("VBR"));
    }
    for (QComboBox *i : {ui->comboBoxIFrameInterMain, ui->comboBoxIFrameInterExtra})
        for (int k = 1; k <= 12; ++k)
            i->addItem(QString::number(k));

    const auto changed = &QComboBox::currentIndexChanged;
    connect(ui->checkBoxVideoExtra, &QCheckBox::stateChanged, this, &CEncodeMediaConfig::onExtraVideoCheckStateChanged);
    connect(ui->comboBoxSmartH264V2Main, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexSmartH264Main);
    connect(ui->comboBoxSmartH264V2Extra, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexSmartH264Extra);
    // The extra stream follows the main stream's compression.
    connect(ui->comboBoxCompressionMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexCompressionMain);
    // Slots run in the order of their connection, so the main stream's slot has written its code
    // before this one handles the extra stream.
    connect(ui->comboBoxCompressionMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexCompressionExtra);
    connect(ui->comboBoxResolutionMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexResolutionMain);
    connect(ui->comboBoxQualityMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexQualityMain);
    connect(ui->comboBoxFPSMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexFPSMain);
    connect(ui->comboBoxStreamCtrlMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlMain);
    connect(ui->comboBoxResolutionExtra, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexResolutionExtra);
    connect(ui->comboBoxQualityExtra, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexQualityExtra);
    connect(ui->comboBoxFPSExtra, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexFPSExtra);
    connect(ui->comboBoxStreamCtrlExtra, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlExtra);
    connect(ui->checkBoxSmartH264Enable, &QCheckBox::stateChanged, this, &CEncodeMediaConfig::onChangedSmartH264Enable);
    // A rate the user picks is the one later proposals keep.
    for (bool extra : {false, true}) {
        const Stream s = stream(extra);
        // activated comes only from the user's choice, not from setCurrentIndex, so a refill by
        // fillBitRateList leaves the stored rate alone. The entry is looked up at the time of the
        // choice because the channel can change between loads.
        connect(s.bitRate, &QComboBox::activated, this, [this, s] {
            if (m_loaded)
                entry().setInt32(s.format + E::BitRate, s.bitRate->currentText().toInt());
        });
    }
}

CEncodeMediaConfig::~CEncodeMediaConfig() = default;

// Bundles the format offset and the widgets of one stream so that the same code serves both. The
// values are matched by order, so the two lists must stay in step with each other and with the
// members of Stream.
CEncodeMediaConfig::Stream CEncodeMediaConfig::stream(bool extra) const
{
    if (extra)
        return {E::Extra,
                ui->comboBoxCompressionExtra,
                ui->comboBoxResolutionExtra,
                ui->comboBoxQualityExtra,
                ui->comboBoxFPSExtra,
                ui->comboBoxStreamCtrlExtra,
                ui->comboBoxBitRateExtra,
                ui->comboBoxIFrameInterExtra,
                ui->comboBoxSmartH264V2Extra};
    return {E::Main,
            ui->comboBoxCompressionMain,
            ui->comboBoxResolutionMain,
            ui->comboBoxQualityMain,
            ui->comboBoxFPSMain,
            ui->comboBoxStreamCtrlMain,
            ui->comboBoxBitRateMain,
            ui->comboBoxIFrameInterMain,
            ui->comboBoxSmartH264V2Main};
}

// Gives a view into the record rather than a copy, which is why a write through the temporary
// result lasts. It is looked up on each call from m_channel and can be invalid; code that takes
// its data() pointer tests isValid() first.
ConfigRecord CEncodeMediaConfig::entry() const
{
    return E::edited(record(), m_channel).entry;
}

// Keeps a position usable after a list has shrunk: position 29 in a list of 25 becomes 24. A
// position of -1 stays "nothing selected", and an empty list also ends at -1.
void CEncodeMediaConfig::setIndexClamped(QComboBox *list, int position)
{
    if (!list)
        return;
    list->setCurrentIndex(position >= list->count() - 1 ? list->count() - 1 : position);
}

// Reads up to six 32-bit rates, ending at the first that is zero or negative, and selects the
// first one not below preset. With 512, 1024, 2048 and a preset of 900 that is 1024; with 4096 no
// rate reaches it and the last is taken. This expects rising rates. An empty block leaves the list
// as it was.
void CEncodeMediaConfig::fillBitRateList(QComboBox *list, const QByteArray &block, int preset)
{
    if (!list || block.isEmpty())
        return;
    list->clear();
    const ConfigRecord values(const_cast<char *>(block.constData()), size_t(block.size()));
    int current = -1;
    for (int i = 0; i < 6; ++i) {
        const int v = values.int32(4 * size_t(i));
        if (v <= 0)
            break;
        list->addItem(QString::number(v));
        if (current < 0 && v >= preset)
            current = i;
    }
    list->setCurrentIndex(current >= 0 ? current : list->count() - 1);
}

void CEncodeMediaConfig::showEvent(QShowEvent *event)
{
    // The widgets still show the previous load, so edits must not reach the record until
    // readRecord has filled them again.
    m_loaded = false;
    CConfigPageBase::showEvent(event);
}

bool CEncodeMediaConfig::isIpcProfile() const
{
    return CConfigTarget::current().nDeviceType == IpCamera && record().uint8(E::ProfileSupported) != 0;
}

void CEncodeMediaConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update Encode Media Config";
    // Filling the lists fires their change signals. With the flag up, each passing selection would
    // be written to the record and would send a rate request.
    m_loaded = false;
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const bool remote = r.uint8(E::RemotePreviewSupported) != 0;
    ui->labelRemote->setVisible(remote);
    ui->btnSet->setVisible(remote);
    // Comes after setChildWidgetsEnabled, so the box stays disabled whatever that call did; the
    // main video setting is shown but cannot be changed here.
    ui->checkBoxVideoMain->setEnabled(false);
    m_h265x = CConfigTarget::current().ability(H265xFlag);

    m_channel = CConfigTarget::current().nChannel;
    m_videoStandard = E::pixelStandard(r, m_channel);
    m_table = EncodeResolutionTable(m_videoStandard != 0);
    const ConfigRecord e = entry();
    // Cleared first, so that an invalid entry leaves zeros and not the previous channel's formats.
    std::memset(m_workingCopy, 0, sizeof m_workingCopy);
    if (e.isValid())
        std::memcpy(m_workingCopy, e.data(), sizeof m_workingCopy);

    for (bool extra : {false, true}) {
        const Stream s = stream(extra);
        const size_t offered = extra ? E::ExtraCompressions : E::MainCompressions;
        s.compression->clear();
        for (int c = 0; c < EncodeCompression::Count; ++c)
            if (r.int32(offered + 4 * size_t(c)) != 0)
                s.compression->addItem(EncodeCompression::name(c, m_h265x), c);
        // Only offered codes are listed, so a position is not a code; the code travels as item
        // data. A stored code that is not offered finds nothing and leaves the list without a
        // selection.
        s.compression->setCurrentIndex(s.compression->findData(e.int32(s.format + E::Compression)));

        const size_t resolutions = extra ? E::ExtraResolutions : E::MainResolutions;
        const int current = e.int32(s.format + E::Resolution);
        s.resolution->clear();
        for (int i = 0; i < EncodeResolutionTable::Count; ++i) {
            if (r.int32(resolutions + 4 * size_t(i)) == 0)
                continue;
            s.resolution->addItem(tr(EncodeResolutionTable::name(i)));
            if (i == current)
                s.resolution->setCurrentIndex(s.resolution->count() - 1);
        }
        // Adding the first item to an empty list selects it by itself, so a stored resolution that
        // is not offered needs an explicit -1, or the first row would look like the device's
        // setting. The index test comes first because it guards the read of the flag.
        if (!EncodeResolutionTable::isIndex(current) || r.int32(resolutions + 4 * size_t(current)) == 0)
            s.resolution->setCurrentIndex(-1);

        s.quality->setCurrentIndex(e.int32(s.format + E::Quality) - 1);
        const int maxFps = std::max(0, r.int32(extra ? E::MaxExtraFps : E::MaxMainFps));
        s.fps->clear();
        for (int f = 1; f <= maxFps && f <= 1000; ++f)
            s.fps->addItem(QString::number(f));
        // A stored rate above the limit is shown as the limit: 30 with a maximum of 25 gives
        // position 24, the entry "25". A maximum of 0 gives an empty list and -1.
        s.fps->setCurrentIndex(std::min(e.int32(s.format + E::FramesPerSecond), maxFps) - 1);
        s.control->setCurrentIndex(e.int32(s.format + E::BitRateControl));
        applyControl(s);
        s.interval->setCurrentIndex(e.int32(s.format + E::IFrameInterval) - 1);
    }
    ui->checkBoxVideoMain->setChecked(e.uint8(E::Main + E::VideoEnabled) != 0);
    ui->checkBoxAudioMain->setChecked(e.uint8(E::Main + E::AudioEnabled) != 0);
    {
        // The extra-video rule below runs whatever the box showed before.
        const QSignalBlocker block(ui->checkBoxVideoExtra);
        ui->checkBoxVideoExtra->setChecked(e.uint8(E::Extra + E::VideoEnabled) != 0);
    }
    // Set before the rule runs, since the rule clears this box when extra video is off.
    ui->checkBoxAudioExtra->setChecked(e.uint8(E::Extra + E::AudioEnabled) != 0);
    onExtraVideoCheckStateChanged(e.uint8(E::Extra + E::VideoEnabled) != 0 ? Qt::Checked : Qt::Unchecked);

    loadProfile();
    ui->checkBoxSmartH264Enable->setChecked(false);
    ui->checkBoxSmartH264Enable->hide();
    // Comes after both streams are filled: selecting a smart entry runs the lock slots, which do
    // not test m_loaded and which move and disable the interval and control lists. Filling the
    // streams later would undo that. An empty compression selection is passed as -1, which matches
    // no code.
    buildSmartLists(
        ui->comboBoxCompressionMain->currentData().isValid() ? ui->comboBoxCompressionMain->currentData().toInt() : -1);
    m_loaded = true;
}

// A constant rate leaves the bit rate to the user, a variable rate the quality, so one of the two
// is enabled at a time. With no control mode selected both keep their state.
void CEncodeMediaConfig::applyControl(const Stream &s)
{
    const bool vbr = s.control->currentIndex() == 1;
    const bool cbr = s.control->currentIndex() == 0;
    if (cbr || vbr) {
        s.bitRate->setEnabled(cbr);
        s.quality->setEnabled(vbr);
    }
}

void CEncodeMediaConfig::loadProfile()
{
    const ConfigRecord r = record();
    QComboBox *list = ui->comboBoxStaticEncodeMain;
    list->clear();
    m_staticEncodeShown = false;
    if (CConfigTarget::current().nDeviceType == IpCamera) {
        // A camera stores its profile per channel as position + 1, so a stored 2 selects "main
        // profile". The item data is the second value that writeRecord stores beside it.
        if (r.uint8(E::ProfileSupported) != 0) {
            list->addItem(tr("baseline"), 51);
            list->addItem(tr("main profile"), 41);
            list->addItem(tr("high profile"), 40);
            m_staticEncodeShown = true;
            const bool listed = m_channel >= 0 && m_channel < E::Channels;
            list->setCurrentIndex(
                listed ? r.int32(E::ProfileSettings + E::ProfileSettingsStride * size_t(m_channel)) - 1 : -1);
        }
    } else {
        // Each bit of the mask offers one profile: 5 is 1 + 4 and lists "baseline" and "high
        // profile". A single bit leaves one entry, which is selected without asking the record;
        // otherwise the stored index is a position in the shortened list. A mask of 0 or above 7
        // keeps the list hidden.
        const int mask = r.int32(E::ProfileMask);
        if (mask >= 1 && mask <= 7) {
            if (mask & 1)
                list->addItem(tr("baseline"));
            if (mask & 2)
                list->addItem(tr("main profile"));
            if (mask & 4)
                list->addItem(tr("high profile"));
            m_staticEncodeShown = true;
            const bool single = mask == 1 || mask == 2 || mask == 4;
            list->setCurrentIndex(single ? 0 : r.int32(E::ProfileIndex));
        }
    }
    ui->labelStaticEncode->setVisible(m_staticEncodeShown);
    list->setVisible(m_staticEncodeShown);
}

// Refills the smart-encoding lists and selects what the record holds. Devices with a setting per
// stream get both lists, with the value as item data; devices with a single setting get only the
// main list, where the position itself is the stored 0 or 1. The texts depend on the compression,
// so a change of compression needs a rebuild.
void CEncodeMediaConfig::buildSmartLists(int compression)
{
    const ConfigRecord r = record();
    const bool perStream = r.uint8(E::SmartPerStream) != 0;
    const bool single = r.uint8(E::SmartSingle) != 0;
    QComboBox *main = ui->comboBoxSmartH264V2Main, *extra = ui->comboBoxSmartH264V2Extra;
    main->clear();
    extra->clear();
    const bool listed = m_channel >= 0 && m_channel < E::Channels;
    if (perStream) {
        for (QComboBox *list : {main, extra}) {
            list->addItem(tr("Close"), 0);
            if (compression == EncodeCompression::H265) {
                list->addItem(tr("H265+"), 1);
                list->addItem(m_h265x ? tr("H265AI") : tr("H265++"), 2);
            } else if (m_h265x) {
                list->addItem(tr("H265x"), 1);
            } else {
                list->addItem(tr("H264+"), 1);
                list->addItem(tr("H265x"), 2);
            }
        }
        // In a channel's block, bytes 0 and 1 are the on flags of the main and extra stream, and
        // the 32-bit modes follow at 4 and 8. writeRecord uses the same offsets. The block is read
        // only for a channel inside the table.
        const size_t modes = E::SmartModes + E::SmartModesStride * size_t(m_channel);
        const int mainValue = listed ? smartValue(r.uint8(modes), r.int32(modes + 4)) : 0;
        const int extraValue = listed ? smartValue(r.uint8(modes + 1), r.int32(modes + 8)) : 0;
        main->setCurrentIndex(main->findData(mainValue));
        extra->setCurrentIndex(extra->findData(extraValue));
    } else if (single) {
        main->addItem(tr("Close"));
        if (compression == EncodeCompression::H265)
            main->addItem(tr("H265+"), 1);
        else
            main->addItem(m_h265x ? tr("H265X") : tr("H264+"), 1);
        main->setCurrentIndex(listed ? r.uint8(E::SmartOn + size_t(m_channel)) : -1);
    }
    ui->labelSmartH264Enable->setVisible(perStream || single);
    main->setVisible(perStream || single);
    extra->setVisible(perStream);
}

void CEncodeMediaConfig::rebuildSmartLists()
{
    const ConfigRecord r = record();
    QComboBox *main = ui->comboBoxSmartH264V2Main, *extra = ui->comboBoxSmartH264V2Extra;
    const int code = ui->comboBoxCompressionMain->currentData().toInt();
    if (r.uint8(E::SmartPerStream) != 0) {
        // The user's choice reaches the record only in writeRecord, so it is taken from the lists
        // before the rebuild, which would otherwise bring back the recorded one.
        const int mainValue = main->currentData().toInt(), extraValue = extra->currentData().toInt();
        buildSmartLists(code);
        // Item values run from 0 without gaps, so comparing with the count tells whether the value
        // still exists. Value 2 in a list that now has two entries falls back to 0, "Close".
        main->setCurrentIndex(main->findData(mainValue < main->count() ? mainValue : 0));
        extra->setCurrentIndex(extra->findData(extraValue < extra->count() ? extraValue : 0));
    } else if (r.uint8(E::SmartSingle) != 0) {
        const int position = main->currentIndex();
        buildSmartLists(code);
        main->setCurrentIndex(position < main->count() ? position : 0);
    }
}

// Smart encoding fixes the I-frame interval at position 1, the value 2, and the control at VBR.
// Moving the control list runs its slot, which writes the record once the page is loaded.
// Unlocking frees the lists but does not bring back the earlier choices, so the bit rate stays
// disabled until CBR is chosen.
void CEncodeMediaConfig::lockForSmart(const Stream &s, bool locked)
{
    if (locked) {
        s.interval->setCurrentIndex(1);
        s.interval->setEnabled(false);
        s.control->setCurrentIndex(1);
        s.control->setEnabled(false);
        s.bitRate->setEnabled(false);
    } else {
        s.interval->setEnabled(true);
        s.control->setEnabled(true);
        s.bitRate->setEnabled(s.control->currentIndex() != 1);
    }
}

void CEncodeMediaConfig::onChangeCurrentIndexSmartH264Main(int index)
{
    lockForSmart(stream(false), index > 0);
    // Without a setting per stream the main list speaks for both streams, so the extra stream is
    // locked or freed along with it.
    if (record().uint8(E::SmartPerStream) == 0)
        lockForSmart(stream(true), index > 0);
}

void CEncodeMediaConfig::onChangeCurrentIndexSmartH264Extra(int index)
{
    lockForSmart(stream(true), index > 0);
}

void CEncodeMediaConfig::onExtraVideoCheckStateChanged(int state)
{
    // Extra audio needs extra video, so switching the video off also clears the audio box. The
    // boxes themselves reach the record in writeRecord.
    if (state <= 0)
        ui->checkBoxAudioExtra->setChecked(false);
    setExtraStreamEnabled(state != 0);
    ui->checkBoxAudioExtra->setEnabled(state > 0);
}

void CEncodeMediaConfig::setExtraStreamEnabled(bool on)
{
    const Stream s = stream(true);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->checkBoxAudioExtra), static_cast<QWidget *>(s.bitRate),
          static_cast<QWidget *>(s.fps), static_cast<QWidget *>(s.interval), static_cast<QWidget *>(s.quality),
          static_cast<QWidget *>(s.resolution), static_cast<QWidget *>(s.control)})
        w->setEnabled(on);
    // The loop has just enabled both bit rate and quality; this closes the one that the control
    // mode does not use.
    if (on)
        applyControl(s);
}

void CEncodeMediaConfig::onChangedSmartH264Enable(int)
{
    // The box stays hidden and unchecked; smart encoding is the lists' job.
}

// For a digital channel the edited entry can differ from its home entry; this copies the video
// format over so that both agree. If the two are the same memory there is nothing to copy, and
// memcpy must not be given overlapping ranges.
void CEncodeMediaConfig::homeCopy(size_t format)
{
    const E::Edited e = E::edited(record(), m_channel);
    if (!e.digital || !e.home.isValid() || !e.entry.isValid() || e.home.data() == e.entry.data())
        return;
    std::memcpy(e.home.data() + format, e.entry.data() + format, E::VideoFormatSize);
}

// Asks for the bit rates that suit the record as it stands, so a changed field has to be written
// before the call. A null block stands for a zeroed one, kept in a member so that the pointer
// outlives this function.
void CEncodeMediaConfig::request(int nStream, int *block)
{
    if (!block) {
        std::memset(m_zeroBlock, 0, sizeof m_zeroBlock);
        block = m_zeroBlock;
    }
    emit getCodeStearmValue(m_pConfig, m_channel, nStream, block);
}

// Sends the stream's format from m_workingCopy, which still has the old frame rate, beside the
// record, which already has the new one.
void CEncodeMediaConfig::frameRequest(size_t format, int nStream)
{
    std::memset(m_zeroBlock, 0, sizeof m_zeroBlock);
    emit getCodeStreamValueByFrameChanged(m_pConfig, m_channel, m_workingCopy + format, nStream, m_zeroBlock);
}

void CEncodeMediaConfig::onChangeCurrentIndexCompressionMain(int index)
{
    m_h265x = CConfigTarget::current().ability(H265xFlag);
    if (index < 0 || !m_loaded)
        return;
    ConfigRecord r = record();
    ConfigRecord e = entry();
    const int code = ui->comboBoxCompressionMain->itemData(index).toInt();
    e.setInt32(E::Main + E::Compression, code);
    r.setUInt8(E::H265InUse, code == EncodeCompression::H265 ? 1 : 0);
    r.setUInt8(E::H265InUse + 1, code == EncodeCompression::H265 ? 1 : 0);
    homeCopy(E::Main);
    // Runs after the new code is stored and before the request, since a rebuilt smart list can
    // change the stream's control mode, which then belongs in the record that is sent.
    rebuildSmartLists();
    request(0);
}

void CEncodeMediaConfig::onChangeCurrentIndexCompressionExtra(int index)
{
    if (index < 0 || !m_loaded)
        return;
    QComboBox *extra = ui->comboBoxCompressionExtra;
    // index is a position in the main list, used here in the hidden extra list. A position past
    // that list's end leaves the extra stream's compression as it is.
    if (index >= extra->count())
        return;
    ConfigRecord r = record();
    ConfigRecord e = entry();
    const int code = extra->itemData(index).toInt();
    e.setInt32(E::Extra + E::Compression, code);
    r.setUInt8(E::H265InUse, code == EncodeCompression::H265 ? 1 : 0);
    r.setUInt8(E::H265InUse + 1, code == EncodeCompression::H265 ? 1 : 0);
    homeCopy(E::Extra);
    request(Extra);
}

void CEncodeMediaConfig::onChangeCurrentIndexResolutionMain(int index)
{
    if (index < 0 || !m_loaded)
        return;
    const int r = positionOf(record(), E::MainResolutions, index);
    if (r < 0)
        return;
    entry().setInt32(E::Main + E::Resolution, r);
    // An answer that arrives inside request() finds the flag down and skips the budget check. The
    // flag goes up afterwards, so the first later answer through onUpdateEncodeBitRateValue runs
    // the check.
    m_resolutionChanged = false;
    request(0);
    m_resolutionChanged = true;
}

void CEncodeMediaConfig::onChangeCurrentIndexResolutionExtra(int index)
{
    if (index < 0 || !m_loaded)
        return;
    const int r = positionOf(record(), E::ExtraResolutions, index);
    if (r < 0)
        return;
    entry().setInt32(E::Extra + E::Resolution, r);
    std::memset(m_block, 0, sizeof m_block);
    // Element 7 marks a selection made by checkEncodeBudget when it puts the resolution back, as
    // opposed to one made by the user. The mark is used up here, so it applies to one request
    // only.
    if (m_reselecting) {
        m_block[7] = 1;
        m_reselecting = false;
    }
    m_resolutionChanged = false;
    request(Extra, m_block);
    m_resolutionChanged = true;
}

void CEncodeMediaConfig::onChangeCurrentIndexQualityMain(int index)
{
    if (index < 0 || !m_loaded)
        return;
    entry().setInt32(E::Main + E::Quality, index + 1);
    homeCopy(E::Main);
    request(0);
}

void CEncodeMediaConfig::onChangeCurrentIndexQualityExtra(int index)
{
    if (index < 0 || !m_loaded)
        return;
    entry().setInt32(E::Extra + E::Quality, index + 1);
    homeCopy(E::Extra);
    request(Extra);
}

void CEncodeMediaConfig::onChangeCurrentIndexFPSMain(int index)
{
    if (index < 0 || !m_loaded)
        return;
    const E::Edited e = E::edited(record(), m_channel);
    // The format just before this change, on every channel: the device
    // derives the new bit rates from it.
    if (e.entry.isValid())
        std::memcpy(m_workingCopy + E::Main, e.entry.data() + E::Main, E::FormatSize);
    // e is const, so the write goes through a copy of the view, which refers to the same bytes. It
    // has to follow the memcpy, or the working copy would already hold the new frame rate.
    ConfigRecord(e.entry).setInt32(E::Main + E::FramesPerSecond, index + 1);
    frameRequest(E::Main, 0);
}

void CEncodeMediaConfig::onChangeCurrentIndexFPSExtra(int index)
{
    if (index < 0 || !m_loaded)
        return;
    const E::Edited e = E::edited(record(), m_channel);
    // The format just before this change, on every channel: the device
    // derives the new bit rates from it.
    if (e.entry.isValid())
        std::memcpy(m_workingCopy + E::Extra, e.entry.data() + E::Extra, E::FormatSize);
    ConfigRecord(e.entry).setInt32(E::Extra + E::FramesPerSecond, index + 1);
    frameRequest(E::Extra, Extra);
}

void CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlMain(int index)
{
    if (index < 0 || !m_loaded)
        return;
    entry().setInt32(E::Main + E::BitRateControl, index);
    // Switches bit rate and quality before the request, so the widgets match the new mode even if
    // no answer comes.
    applyControl(stream(false));
    request(0);
}

void CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlExtra(int index)
{
    if (index < 0 || !m_loaded)
        return;
    entry().setInt32(E::Extra + E::BitRateControl, index);
    applyControl(stream(true));
    request(Extra);
}

// Offers the new rates around the stored one. Unlike onUpdateEncodeBitRateValue it takes no
// proposed rate and does not start the budget check.
void CEncodeMediaConfig::onUpdateQualifiedRate(int nStream, QByteArray values)
{
    const size_t format = nStream == 0 ? E::Main : E::Extra;
    fillBitRateList(stream(nStream != 0).bitRate, values, entry().int32(format + E::BitRate));
}

void CEncodeMediaConfig::onUpdateEncodeBitRateValue(int nStream, QByteArray values, int nPreset)
{
    // A device that proposes no rate keeps the stream's own: the change of
    // another field must not fall back to the lowest rate offered.
    if (nPreset <= 0)
        nPreset = entry().int32((nStream == 0 ? E::Main : E::Extra) + E::BitRate);
    fillBitRateList(stream(nStream != 0).bitRate, values, nPreset);
    if (m_resolutionChanged) {
        checkEncodeBudget();
        // Cleared after the check, because the check selects an extra resolution and that slot
        // raises the flag again. Left up, the answer to that selection could start another check,
        // and so on.
        m_resolutionChanged = false;
    }
}

// Fits a frame-rate list to a new maximum with signals blocked, then calls the slot by hand if the
// selection moved. From 30 entries at position 29 to a maximum of 25, the position becomes 24 and
// the slot stores 25. Growing from 25 to 30 keeps position 24 and calls nothing. A maximum of 0
// passes -1, which the frame-rate slots ignore.
void CEncodeMediaConfig::refillFps(QComboBox *list, int maxFps, void (CEncodeMediaConfig::*slot)(int))
{
    const int before = list->currentIndex();
    if (list->count() == maxFps)
        return;
    {
        const QSignalBlocker block(list);
        list->clear();
        for (int f = 1; f <= maxFps; ++f)
            list->addItem(QString::number(f));
        setIndexClamped(list, before);
    }
    // A position the refill moved counts as the user's change.
    if (list->currentIndex() != before && slot)
        (this->*slot)(list->currentIndex());
}

// Applies the result of EncodeBudget::check: it limits the main frame rate, rebuilds the extra
// stream's resolutions and frame rates, and selects again what still fits. It works on the record
// and the widgets together, since the selections it makes run the same slots as the user's.
void CEncodeMediaConfig::checkEncodeBudget()
{
    ConfigRecord r = record();
    ConfigRecord e = entry();
    if (!e.isValid())
        return;
    const EncodeBudget::Result b = EncodeBudget::check(r, e, m_channel);
    e.setInt32(E::Extra + E::Resolution, b.extraResolution);
    refillFps(ui->comboBoxFPSMain, std::max(b.mainMaxFps, 0), &CEncodeMediaConfig::onChangeCurrentIndexFPSMain);

    onExtraVideoCheckStateChanged(e.uint8(E::Extra + E::VideoEnabled) != 0 ? Qt::Checked : Qt::Unchecked);
    // Read after the budget's resolution has been stored, and kept in locals because the
    // selections below run slots that overwrite the entry.
    const int resolution = e.int32(E::Extra + E::Resolution);
    const int control = e.int32(E::Extra + E::BitRateControl);
    const int quality = e.int32(E::Extra + E::Quality);
    const int fps = e.int32(E::Extra + E::FramesPerSecond);
    const int interval = e.int32(E::Extra + E::IFrameInterval);
    if (!EncodeResolutionTable::isIndex(resolution))
        return;

    const Stream s = stream(true);
    int offeredPosition = -1;
    {
        // The first item added would select itself and run the slot, which would store that row as
        // the extra resolution while the list is still half built.
        const QSignalBlocker blockResolution(s.resolution);
        const QSignalBlocker blockFps(s.fps);
        s.resolution->clear();
        for (int i = 0; i < EncodeResolutionTable::Count; ++i) {
            // Nothing fits the budget: no extra resolution is offered.
            const bool fits = b.fitResolution >= 0 && m_table.pixels(i) <= m_table.pixels(b.fitResolution);
            // A row needs both tests: no more pixels than the fitting resolution, and its bit set
            // in listMask. With the mask 10, binary 1010, only rows 1 and 3 can be offered.
            const bool offer = fits && ((b.listMask >> i) & 1u);
            // The flags must match the list exactly, because positionOf counts them to turn a list
            // position back into a table row.
            r.setInt32(E::ExtraResolutions + 4 * size_t(i), offer ? 1 : 0);
            if (offer) {
                if (i == resolution)
                    offeredPosition = s.resolution->count();
                s.resolution->addItem(tr(EncodeResolutionTable::name(i)));
            }
        }
        const int maxFps = std::max(b.extraMaxFps, 0);
        if (s.fps->count() != maxFps) {
            const int before = s.fps->currentIndex();
            s.fps->clear();
            for (int f = 1; f <= maxFps; ++f)
                s.fps->addItem(QString::number(f));
            setIndexClamped(s.fps, before);
        }
        // Done while signals are still blocked, so that the selection below is a real change and
        // runs the slot, which sends a new rate request.
        s.resolution->setCurrentIndex(-1);
    }
    if (offeredPosition >= 0) {
        m_reselecting = true;
        s.resolution->setCurrentIndex(offeredPosition);
        // The slot lowers this itself, but not when it returns early; a flag left up would mark
        // the user's next choice as a reselection.
        m_reselecting = false;
        e.setInt32(E::Extra + E::Resolution, resolution);
    } else {
        // The wanted resolution is no longer offered, so the first offered row is taken and its
        // slot stores it. An empty list stays without a selection.
        s.resolution->setCurrentIndex(0);
    }
    if (b.extraMaxFps > 0) {
        // A rate below the limit is kept and others are cut to it: with a limit of 25, 15 goes to
        // position 14 and stays 15, while 30 goes to position 24 and is stored as 25.
        if (fps < b.extraMaxFps) {
            s.fps->setCurrentIndex(fps - 1);
            e.setInt32(E::Extra + E::FramesPerSecond, fps);
        } else {
            s.fps->setCurrentIndex(b.extraMaxFps - 1);
            e.setInt32(E::Extra + E::FramesPerSecond, b.extraMaxFps);
        }
    }
    // Puts back the values saved above before the lists are set, so the requests sent by their
    // slots carry the right fields.
    e.setInt32(E::Extra + E::BitRateControl, control);
    e.setInt32(E::Extra + E::Quality, quality);
    e.setInt32(E::Extra + E::IFrameInterval, interval);
    s.control->setCurrentIndex(control);
    s.quality->setCurrentIndex(quality - 1);
    s.interval->setCurrentIndex(interval - 1);
}

void CEncodeMediaConfig::on_btnSet_clicked()
{
    // Created on first use, owned by the page and used again later, so its contents are loaded
    // from the record before each showing.
    if (!m_preview)
        m_preview = new CMultiChannelConfig(this);
    ConfigRecord r = record();
    const QByteArray setting = r.bytes(E::RemotePreview, E::RemotePreviewSize);
    const QByteArray ability = r.bytes(E::RemotePreviewAbility, E::RemotePreviewSize);
    std::memcpy(m_preview->setting(), setting.constData(), size_t(std::min<qsizetype>(setting.size(), 32)));
    std::memcpy(m_preview->ability(), ability.constData(), size_t(std::min<qsizetype>(ability.size(), 32)));
    m_preview->setEncodeParam(m_videoStandard, r.uint8(E::RateTableA) != 0, r.uint8(E::RateTableB) != 0, m_h265x);
    // Only an accepted dialog changes the page's record; otherwise the edited setting stays in the
    // dialog and is overwritten at its next opening.
    if (m_preview->exec() == QDialog::Accepted)
        r.setBytes(E::RemotePreview, QByteArray(m_preview->settingData(), CMultiChannelConfig::RecordSize));
}

// Completes the record from the widgets. Resolution, quality and frame rate are not collected
// here, because their slots have already written them to the entry.
bool CEncodeMediaConfig::writeRecord()
{
    ConfigRecord r = record();
    const bool listed = m_channel >= 0 && m_channel < E::Channels;
    QComboBox *profile = ui->comboBoxStaticEncodeMain;
    if (m_staticEncodeShown && listed) {
        const size_t at = E::ProfileSettings + E::ProfileSettingsStride * size_t(m_channel);
        // The reverse of loadProfile: position 1 is stored as 2, and no selection as 0. Entries
        // without item data store 0 in the second field.
        r.setInt32(at, profile->currentIndex() + 1);
        r.setInt32(at + 4, profile->currentData().isValid() ? profile->currentData().toInt() : 0);
    }
    if (m_staticEncodeShown)
        r.setInt32(E::ProfileIndex, profile->currentIndex());

    ConfigRecord e = entry();
    for (bool extra : {false, true}) {
        const Stream s = stream(extra);
        ConfigListMapping::store(e, s.format + E::BitRateControl, ConfigListMapping::Int32, s.control);
        // The rate items carry no data, so the number comes from the text; an empty list stores 0.
        e.setInt32(s.format + E::BitRate, s.bitRate->currentText().toInt());
        ConfigListMapping::store(e, s.format + E::IFrameInterval, ConfigListMapping::Int32, s.interval, 1);
    }
    e.setUInt8(E::Main + E::VideoEnabled, ui->checkBoxVideoMain->isChecked() ? 1 : 0);
    e.setUInt8(E::Main + E::AudioEnabled, ui->checkBoxAudioMain->isChecked() ? 1 : 0);
    e.setUInt8(E::Extra + E::VideoEnabled, ui->checkBoxVideoExtra->isChecked() ? 1 : 0);
    e.setUInt8(E::Extra + E::AudioEnabled, ui->checkBoxAudioExtra->isChecked() ? 1 : 0);
    // Without a selection, as when the device's code is not among the offered ones, the stored
    // code is kept.
    if (ui->comboBoxCompressionMain->currentIndex() >= 0)
        e.setInt32(E::Main + E::Compression, ui->comboBoxCompressionMain->currentData().toInt());
    // The extra compression stays as the main list's slot wrote it (or as
    // read): the hidden extra list's own item only a load ever sets.
    if (e.isValid())
        std::memcpy(m_workingCopy, e.data(), sizeof m_workingCopy);

    if (listed && r.uint8(E::SmartPerStream) != 0) {
        const size_t modes = E::SmartModes + E::SmartModesStride * size_t(m_channel);
        for (int k = 0; k < 2; ++k) {
            // Value 2 is stored as on 0 and mode 1, which smartValue reads back as 2; value 1
            // becomes on 1 and mode 0.
            const int v = stream(k == 1).smart->currentData().toInt();
            r.setUInt8(modes + size_t(k), v == 1 ? 1 : 0);
            r.setInt32(modes + 4 + 4 * size_t(k), v == 0 || v == 1 ? 0 : 1);
        }
    } else if (listed && r.uint8(E::SmartSingle) != 0) {
        r.setUInt8(E::SmartOn + size_t(m_channel), ui->comboBoxSmartH264V2Main->currentIndex() != 0 ? 1 : 0);
    }
    return true;
}
