/*
 * Carries the current channel's entry between the record and the widgets. A read fills the fields
 * and hands the parameter block to the region dialog, which edits its own copy; a write collects
 * that copy and the fields into the entry again. Drawing areas takes two steps: the button only
 * asks for a snapshot, and the dialog opens when the picture's path comes in.
 */
#include "CCarParkingConfig.h"

#include "CConfigTarget.h"
#include "CDistrictSetDisplay.h"
#include "ConfigListMapping.h"
#include "ConfigLog.h"
#include "ui_CCarParkingConfig.h"

#include <QPushButton>

namespace {

// The 64 entries of 144 bytes fill the 9216 bytes of Size exactly; these numbers must change
// together.
constexpr ConfigTable Entries{0, 144, 64};

} // namespace

CCarParkingConfig::CCarParkingConfig(QWidget *parent) : CConfigPageBase(parent), m_ui(new Ui::CCarParkingConfig)
{
    setObjectName(QStringLiteral("DeviceConfig_PARKING_LOT_DETECT"));
    m_ui->setupUi(this);
    initConfigBuffer(Type, &m_buffer, Size);
    m_dialog = new CDistrictSetDisplay(this);
    for (char c = 'A'; c <= 'Z'; ++c)
        m_ui->comboBoxCity->addItem(QString(QChar(c)));
    m_ui->comboBoxProvince->addItems(provinces());
    connect(m_ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CCarParkingConfig::onCheckEnabledChanged);
    for (QPushButton *b : {m_ui->btnSet, m_ui->btnOK, m_ui->btnApply, m_ui->btnCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(m_ui->btnOK, &QPushButton::clicked, this, &CConfigPageBase::onOK);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    connect(m_ui->btnApply, &QPushButton::clicked, this, &CConfigPageBase::onApply);
    connect(m_ui->btnSet, &QPushButton::clicked, this, &CCarParkingConfig::onAreaSet);
}

CCarParkingConfig::~CCarParkingConfig()
{
    delete m_ui;
}

QStringList CCarParkingConfig::provinces()
{
    static const char *const Names[] = {"全国", "京", "津", "沪", "渝", "琼", "皖", "粤", "冀", "豫", "云", "辽",
                                        "黑",   "湘", "鲁", "新", "苏", "浙", "赣", "鄂", "桂", "甘", "晋", "蒙",
                                        "陕",   "吉", "闽", "贵", "青", "藏", "川", "宁", "警", "港", "澳", "学"};
    QStringList list;
    for (const char *n : Names)
        list << QString::fromUtf8(n);
    return list;
}

ConfigRecord CCarParkingConfig::entry() const
{
    return record().entry(Entries, CConfigTarget::current().nChannel);
}

void CCarParkingConfig::onCheckEnabledChanged(int state)
{
    // The region dialog is a child of the page as well; the isWindow() test leaves it alone, and
    // the cast drops children that are no widgets, such as a layout.
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || w == m_ui->checkBoxEnable || w == m_ui->btnOK || w == m_ui->btnApply ||
            w == m_ui->btnCancel)
            continue;
        w->setEnabled(state == Qt::Checked);
    }
    // The letter only shows what is stored; it is saved back as read.
    m_ui->comboBoxCity->setEnabled(false);
}

void CCarParkingConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update CCarParkingConfig";
    const ConfigRecord e = entry();
    setChildWidgetsEnabled(nResult != 0 && e.isValid(), m_ui->btnCancel);
    m_dialog->setEnabled(true);
    m_ui->comboBoxCity->setEnabled(false);
    if (!e.isValid())
        return;
    // Called directly, since the box is set below with its signals blocked and would not signal an
    // unchanged state anyway.
    onCheckEnabledChanged(e.uint8(Enable) ? Qt::Checked : Qt::Unchecked);
    {
        const QSignalBlocker quiet(m_ui->checkBoxEnable);
        m_ui->checkBoxEnable->setChecked(e.uint8(Enable) != 0);
    }
    ConfigListMapping::load(e, City, ConfigListMapping::Int32, m_ui->comboBoxCity);
    ConfigListMapping::load(e, Province, ConfigListMapping::Int32, m_ui->comboBoxProvince);
    m_ui->lineEditMax->setText(QString::number(e.int32(MaxPlate)));
    m_ui->lineEditMin->setText(QString::number(e.int32(MinPlate)));
    m_ui->checkBoxSaveLog->setChecked(e.uint8(SaveLog) != 0);
    // The empty path loads the areas without touching the snapshot the dialog shows.
    m_dialog->initPlateInfo(e.data() + Param, QString());
}

bool CCarParkingConfig::writeRecord()
{
    ConfigRecord e = entry();
    if (!e.isValid())
        return false;
    // The block covers bytes 4 to 139 of the entry and so also City at 4, Province at 8, MaxPlate
    // at 128 and MinPlate at 132. It has to go in first, or the dialog's older copies would
    // overwrite the values of the widgets.
    QByteArray param(CDistrictSetDisplay::ParamSize, '\0');
    m_dialog->getPlateInfo(param.data());
    e.setBytes(Param, param);
    e.setUInt8(Enable, m_ui->checkBoxEnable->isChecked() ? 1 : 0);
    e.setUInt8(SaveLog, m_ui->checkBoxSaveLog->isChecked() ? 1 : 0);
    ConfigListMapping::store(e, City, ConfigListMapping::Int32, m_ui->comboBoxCity);
    ConfigListMapping::store(e, Province, ConfigListMapping::Int32, m_ui->comboBoxProvince);
    // toInt() gives 0 for an empty text or one that is no number.
    e.setInt32(MinPlate, m_ui->lineEditMin->text().toInt());
    e.setInt32(MaxPlate, m_ui->lineEditMax->text().toInt());
    return true;
}

void CCarParkingConfig::onAreaSet()
{
    emit catchPicture();
}

void CCarParkingConfig::onUpdateCapturePic(const QString &strFile)
{
    const ConfigRecord e = entry();
    // exec() below runs its own event loop, so another snapshot can come in while the dialog is
    // open; it is dropped here so that the drawing in progress is not reset.
    if (!isVisible() || m_dialog->isVisible() || !e.isValid())
        return;
    // Every drawing starts from the record's areas.
    m_dialog->initPlateInfo(e.data() + Param, strFile);
    m_dialog->exec();
}
