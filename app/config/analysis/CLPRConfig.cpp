/*
 * Edits a plate block in a private copy, m_block, which the widgets mirror. setLprInfo replaces
 * the copy and showBlock spreads it over the widgets; OK writes the drawn area and the form back,
 * and getLprInfo hands the result out. The province list drives the region list, which in turn
 * drives the prefix label, all through index change signals, so a province has to be selected
 * before its region. The lists carry the table's numbers as item data, and those numbers are what
 * the block stores.
 */
#include "CLPRConfig.h"

#include "CDetectAreaLabel.h"
#include "CFaceDetectSelectAreaConfig.h"
#include "ConfigRecord.h"
#include "FancyMessageBox.h"
#include "PlatePrefixTable.h"
#include "ui_CLPRConfig.h"

#include <QToolButton>

CLPRConfig::CLPRConfig(QWidget *parent) : CBoxDialog(parent), m_ui(new Ui::CLPRConfig), m_block(BlockSize, '\0')
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CLPRConfig"));
    setWindowTitle(tr("Plate Area and Config"));
    setModal(true);
    const PlatePrefixTable &table = PlatePrefixTable::instance();
    for (int i = 0; i < PlatePrefixTable::ProvinceRows; ++i) {
        const PlatePrefixTable::Row &row = table.row(i);
        m_ui->comboBoxProvinceName->addItem(QStringLiteral("%1_%2").arg(row.fullName, row.abbreviation), row.index);
    }
    // Adding the first item has already selected index 0. Going back to -1 before the signals are
    // connected makes the later setCurrentIndex(0) a real change, which fills the region list.
    m_ui->comboBoxProvinceName->setCurrentIndex(-1);
    connect(m_ui->comboBoxProvinceName, &QComboBox::currentIndexChanged, this,
            &CLPRConfig::onCurrentProvinecNameChanged);
    connect(m_ui->comboBoxCityName, &QComboBox::currentIndexChanged, this, &CLPRConfig::onCurrentCityNameChanged);
    m_ui->comboBoxProvinceName->setCurrentIndex(0);
    m_ui->lineEditMaxWidth->setText(QStringLiteral("160"));
    m_ui->lineEditMinWidth->setText(QStringLiteral("100"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->checkBoxEnable, m_ui->labellabelLicensePlateType,
                                                       m_ui->comboBoxlabelLicensePlateType, m_ui->toolButtonApply})
        w->hide();
    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CLPRConfig::onOK);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CLPRConfig::onCancel);
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CLPRConfig::onApply);
    connect(m_ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CLPRConfig::onStateChanged);
    for (QToolButton *b : {m_ui->toolButtonApply, m_ui->toolButtonOK, m_ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

CLPRConfig::~CLPRConfig()
{
    delete m_ui;
}

CDetectAreaLabel *CLPRConfig::picture() const
{
    return m_ui->labelPicture;
}

int CLPRConfig::setLprInfo(const char *info, const QString &picturePath)
{
    // Copies exactly BlockSize bytes, so info must point to at least 156 readable bytes.
    if (info)
        m_block = QByteArray(info, BlockSize);
    showBlock();
    if (!picturePath.isEmpty())
        onUpdateCapturePic(picturePath);
    return 1;
}

int CLPRConfig::getLprInfo(char *info) const
{
    // The destination needs room for all 156 bytes. Edits not yet taken by OK or onSaveConfig are
    // missing from it.
    std::copy(m_block.constBegin(), m_block.constEnd(), info);
    return 1;
}

void CLPRConfig::showBlock()
{
    // The widgets show what the device holds, so OK without an edit writes
    // back the same values. A province or letter the table does not offer
    // leaves its list without a choice, and the value is kept.
    const ConfigRecord b(m_block.data(), BlockSize);
    // Province first: its change signal refills the region list, in which the letter is then
    // looked up. findData gives -1 for an unknown value, and index -1 clears the choice.
    m_ui->comboBoxProvinceName->setCurrentIndex(m_ui->comboBoxProvinceName->findData(b.int32(Province)));
    m_ui->comboBoxCityName->setCurrentIndex(m_ui->comboBoxCityName->findData(b.int32(Letter)));
    m_ui->lineEditMaxWidth->setText(QString::number(b.int32(MaxWidth)));
    m_ui->lineEditMinWidth->setText(QString::number(b.int32(MinWidth)));
    m_ui->labelPicture->setArea(CFaceDetectSelectAreaConfig::readArea(m_block.constData() + Area));
}

void CLPRConfig::onCurrentProvinecNameChanged(int index)
{
    // Clearing also signals index -1 to onCurrentCityNameChanged. The first region added
    // afterwards becomes current by itself and brings the prefix label up to date.
    m_ui->comboBoxCityName->clear();
    m_ui->labellabelLicensePlatePrefixShow->clear();
    const QVariant data = m_ui->comboBoxProvinceName->itemData(index);
    if (index < 0 || !data.isValid())
        return;
    for (const PlatePrefixTable::Region &r : PlatePrefixTable::instance().row(data.toInt()).regions)
        m_ui->comboBoxCityName->addItem(QStringLiteral("%1_%2").arg(r.name, QChar::fromLatin1(r.letter)),
                                        r.letterPosition);
}

void CLPRConfig::onCurrentCityNameChanged(int index)
{
    const int province = m_ui->comboBoxProvinceName->currentIndex();
    if (province < 0 || index < 0) {
        m_ui->labellabelLicensePlatePrefixShow->clear();
        return;
    }
    // The region list was filled from this same row in the same order, so the list index is also
    // the index into regions.
    const PlatePrefixTable::Row &row =
        PlatePrefixTable::instance().row(m_ui->comboBoxProvinceName->itemData(province).toInt());
    if (index >= row.regions.size())
        return;
    m_ui->labellabelLicensePlatePrefixShow->setText(
        QStringLiteral("%1%2").arg(row.abbreviation, QChar::fromLatin1(row.regions.at(index).letter)));
}

void CLPRConfig::onUpdateCapturePic(const QString &path)
{
    if (m_ui->labelPicture->setPicture(path)) {
        m_ui->labelPicture->fitPictureToWidth(m_ui->labelPicture->minimumWidth());
        adjustSize();
    }
}

bool CLPRConfig::onSaveConfig()
{
    // Text that is not a number turns into 0 and fails the lower limit. With 50 to 250 allowed,
    // 160 and 100 pass, equal widths pass, and a maximum of 100 with a minimum of 160 is refused.
    const int max = m_ui->lineEditMaxWidth->text().toInt();
    const int min = m_ui->lineEditMinWidth->text().toInt();
    if (max < LowestWidth || max > HighestWidth || min < LowestWidth || min > HighestWidth || min > max) {
        FancyMessageBox::showMessage(tr("MaxWidth or MinWidth error."));
        return false;
    }
    ConfigRecord b(m_block.data(), BlockSize);
    b.setInt32(MaxWidth, max);
    b.setInt32(MinWidth, min);
    // A list without a choice leaves its stored number alone, so a value the table does not know
    // survives the save.
    if (m_ui->comboBoxProvinceName->currentIndex() >= 0)
        b.setInt32(Province, m_ui->comboBoxProvinceName->currentData().toInt());
    if (m_ui->comboBoxCityName->currentIndex() >= 0)
        b.setInt32(Letter, m_ui->comboBoxCityName->currentData().toInt());
    return true;
}

void CLPRConfig::onApply()
{
    onSaveConfig();
}

void CLPRConfig::onOK()
{
    // The area drawn is kept even when the widths are refused; the dialog
    // closes either way.
    CFaceDetectSelectAreaConfig::writeArea(m_ui->labelPicture->area(), m_block.data() + Area);
    onSaveConfig();
    accept();
}

void CLPRConfig::onCancel()
{
    // Puts the copy back into the widgets, so the next opening does not start from dropped edits.
    showBlock();
    reject();
}

void CLPRConfig::onStateChanged(int state)
{
    // A check state is 0 when unchecked, so any other state enables the fields.
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->comboBoxProvinceName, m_ui->comboBoxCityName,
                                                       m_ui->comboBoxlabelLicensePlateType, m_ui->lineEditMaxWidth,
                                                       m_ui->lineEditMinWidth, m_ui->labelPicture,
                                                       m_ui->labellabelLicensePlatePrefixShow})
        w->setEnabled(state > 0);
}
