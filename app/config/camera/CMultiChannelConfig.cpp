/*
 * Lets the user edit a copy of the remote preview setting held in m_setting. Each showing rebuilds
 * the lists from that copy and the capability record, after which the change slots write a choice
 * into the copy at once and recompute the bit rate. Only the on/off flag waits for OK. The owner
 * has to fill both records and call setEncodeParam before the dialog is shown, since the lists are
 * built from them. m_loaded keeps the slots quiet while the lists are being filled.
 */
#include "CMultiChannelConfig.h"

#include "ui_CMultiChannelConfig.h"

#include "CSkinManager.h"
#include "EncodeCompression.h"
#include "PreviewBitRateTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QToolButton>

#include <cstring>

CMultiChannelConfig::CMultiChannelConfig(QWidget *parent)
    : CBoxDialog(parent), ui(std::make_unique<Ui::CMultiChannelConfig>())
{
    // The form wires the buttons to on_btnOK_clicked and on_btnCancel_clicked
    // by their names before they take the style sheet's name.
    ui->setupUi(this);
    setObjectName(QStringLiteral("CMultiChannelConfig"));
    // Setting the flags replaces the whole set, so the present ones are carried over and only the
    // help button is taken out.
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Remote Preview"));
    setWindowIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/icons/torvin.png")));
    resize(516, 430);
    layout()->setContentsMargins(60, titleHeight(titleLook()) + 25, 30, 20);
    for (QToolButton *b : {ui->btnOK, ui->btnCancel})
        b->setObjectName(QStringLiteral("CommonToolButton"));
    for (const char *q : {"Worst", "Worse", "General", "Good", "Better", "Best"})
        ui->comboBoxQuality->addItem(tr(q));
    // The bit rate is computed and not chosen, so its box stays disabled; onCheckEnabledChanged
    // leaves it out for the same reason.
    ui->comboBoxBitRate->setEnabled(false);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CMultiChannelConfig::onCheckEnabledChanged);
    connect(ui->comboBoxCompression, &QComboBox::currentIndexChanged, this,
            &CMultiChannelConfig::onChangeCurrentIndexCompression);
    connect(ui->comboBoxFrameRate, &QComboBox::currentIndexChanged, this,
            &CMultiChannelConfig::onChangeCurrentIndexFrameRate);
    connect(ui->comboBoxQuality, &QComboBox::currentIndexChanged, this,
            &CMultiChannelConfig::onChangeCurrentIndexQuality);
    connect(ui->comboBoxResolution, &QComboBox::currentIndexChanged, this,
            &CMultiChannelConfig::onChangeCurrentIndexResolution);
}

CMultiChannelConfig::~CMultiChannelConfig() = default;

// Copies the bytes instead of casting the pointer, because a char buffer gives no promise of int
// alignment.
int32_t CMultiChannelConfig::get(const char *base, size_t offset) const
{
    int32_t v = 0;
    std::memcpy(&v, base + offset, sizeof v);
    return v;
}

void CMultiChannelConfig::set(size_t offset, int32_t value)
{
    std::memcpy(m_setting + offset, &value, sizeof value);
}

// Only stores the parameters. The names and the table are used when loadSetting runs, so a call
// while the dialog is open does not rebuild its lists.
void CMultiChannelConfig::setEncodeParam(int videoStandard, bool tableA, bool tableB, bool h265xNaming)
{
    m_videoStandard = videoStandard;
    m_tableA = tableA;
    m_tableB = tableB;
    m_table = EncodeResolutionTable(videoStandard != 0);
    for (int c = 0; c < 9; ++c)
        m_names[c] = EncodeCompression::name(c, h265xNaming);
}

void CMultiChannelConfig::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
    loadSetting();
}

// Works on local copies, so asking for the bound leaves the stored resolution and frame rate as
// they are. The search starts from the stored resolution and the highest rate of the video
// standard. maxFps may be null when only the resolution matters.
int CMultiChannelConfig::resolutionBound(int *maxFps) const
{
    int bound = get(m_setting, Resolution);
    int fps = fpsCap();
    m_table.fitToBudget(bound, fps, get(m_ability, EncodePower), fpsCap());
    if (maxFps)
        *maxFps = fps;
    return bound;
}

bool CMultiChannelConfig::offered(int r, int bound) const
{
    // Nothing fits a budget below the stored resolution: nothing is offered.
    if (!EncodeResolutionTable::isIndex(bound))
        return false;
    // Bit r of the mask stands for table index r: a mask of 5 has bits 0 and 2 set, so only
    // indexes 0 and 2 can be offered.
    const uint32_t mask = uint32_t(get(m_ability, ResolutionMask));
    return uint64_t(m_table.pixels(r)) <= uint64_t(m_table.pixels(bound)) && ((mask >> r) & 1u);
}

void CMultiChannelConfig::loadSetting()
{
    // Clearing and filling a list changes its current index and so calls the change slots. Without
    // this flag, clearing the frame rates would send index -1 and store a rate of 0 over the
    // setting about to be shown.
    m_loaded = false;
    ui->checkBoxEnable->setChecked(m_setting[VideoEnabled] != 0);

    const int32_t compression = get(m_setting, Compression);
    const uint32_t compressions = uint32_t(get(m_ability, CompressionMask));
    ui->comboBoxCompression->clear();
    for (int c = 0; c < 9; ++c)
        if ((compressions >> c) & 1u)
            ui->comboBoxCompression->addItem(m_names[c], c);
    // Code 8 selects a different bit rate table, so the flag has to follow the stored code here as
    // well as in the slot.
    m_h265 = compression == 8;
    // When the device does not offer the stored compression, findData gives -1 and the list shows
    // no selection.
    ui->comboBoxCompression->setCurrentIndex(ui->comboBoxCompression->findData(compression));

    int maxFps = 0;
    const int bound = resolutionBound(&maxFps);
    const int32_t resolution = get(m_setting, Resolution);
    ui->comboBoxResolution->clear();
    for (int i = 0; i < EncodeResolutionTable::Count; ++i) {
        if (!offered(i, bound))
            continue;
        ui->comboBoxResolution->addItem(tr(EncodeResolutionTable::name(i)));
        if (i == resolution)
            ui->comboBoxResolution->setCurrentIndex(ui->comboBoxResolution->count() - 1);
    }

    ui->comboBoxQuality->setCurrentIndex(get(m_setting, Quality) - 1);

    ui->comboBoxFrameRate->clear();
    for (int f = 1; f <= maxFps; ++f)
        ui->comboBoxFrameRate->addItem(QString::number(f));
    const int32_t fps = get(m_setting, FramesPerSecond);
    // Position f - 1 holds rate f. A stored rate above the limit shows the last item: with 25
    // stored and a limit of 12, position 11 is selected.
    ui->comboBoxFrameRate->setCurrentIndex(fps < maxFps ? fps - 1 : maxFps - 1);

    // The flag is raised before the bit rate is worked out, which also writes the result into the
    // setting. Merely showing the dialog thus refreshes the stored bit rate.
    m_loaded = true;
    onUpdateBitRate();
}

void CMultiChannelConfig::onChangeCurrentIndexCompression(int index)
{
    if (!m_loaded)
        return;
    const int code = ui->comboBoxCompression->itemData(index).toInt();
    m_h265 = uint32_t(code) == 8;
    set(Compression, code);
    onUpdateBitRate();
}

void CMultiChannelConfig::onChangeCurrentIndexResolution(int index)
{
    if (!m_loaded || index < 0)
        return;
    const int bound = resolutionBound(nullptr);
    int n = 0;
    for (int i = 0; i < EncodeResolutionTable::Count; ++i) {
        if (!offered(i, bound))
            continue;
        if (n++ == index) {
            set(Resolution, i);
            break;
        }
    }
    onUpdateBitRate();
}

void CMultiChannelConfig::onChangeCurrentIndexFrameRate(int index)
{
    if (!m_loaded)
        return;
    set(FramesPerSecond, index + 1);
    onUpdateBitRate();
}

void CMultiChannelConfig::onChangeCurrentIndexQuality(int index)
{
    if (!m_loaded)
        return;
    set(Quality, index + 1);
    onUpdateBitRate();
}

// The table depends on the two record flags and the compression, the value in it on resolution and
// quality, and the rate on that value, the I-frame interval and the frame rate. All inputs come
// from m_setting, so a slot must store its change before calling this.
void CMultiChannelConfig::onUpdateBitRate()
{
    const auto table = PreviewBitRateTable::choose(m_tableA, m_tableB, m_h265);
    const int value = PreviewBitRateTable::value(table, get(m_setting, Resolution), get(m_setting, Quality));
    const int rate =
        PreviewBitRateTable::bitRate(value, get(m_setting, IFrameInterval), get(m_setting, FramesPerSecond), fpsCap());
    set(BitRate, rate);
    ui->comboBoxBitRate->clear();
    ui->comboBoxBitRate->addItem(QString::number(rate));
    ui->comboBoxBitRate->setCurrentIndex(0);
}

void CMultiChannelConfig::onCheckEnabledChanged(int nState)
{
    // Looks at direct children only, as disabling a widget already disables what is inside it.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == ui->checkBoxEnable || w == ui->comboBoxBitRate || w == ui->btnCancel)
            continue;
        w->setEnabled(nState == Qt::Checked);
    }
}

void CMultiChannelConfig::on_btnOK_clicked()
{
    // No slot stores the check box, so its state enters the setting here.
    m_setting[VideoEnabled] = ui->checkBoxEnable->isChecked() ? 1 : 0;
    accept();
}

void CMultiChannelConfig::on_btnCancel_clicked()
{
    // The slots have already changed m_setting and reject does not undo that, so the setting may
    // be taken over only after an accepted run.
    reject();
}
