/*
 * Edits the device's time synchronisation settings, with the choice between a custom server and
 * automatic selection held in a hidden time-zone list. The constructor fills that list and ties
 * the radio buttons to it. A click moves the list to index 13 or 14, writeRecord stores the list
 * in the time-zone field, and readRecord turns the field back into a checked button and visible or
 * hidden server widgets.
 */
#include "CNetNTPConfig.h"

#include "ui_CNetNTPConfig.h"

#include "ConfigListMapping.h"
#include "ConfigLog.h"
#include "DeviceText.h"

#include <QButtonGroup>
#include <QIntValidator>

namespace {

// Byte positions in the record, except ServerWidth, which is a size: 4 + 68 = 72, where Port
// begins. TimeZone takes the last four bytes, 212 to 215, of the 216.
enum Offset : size_t
{
    Enable = 0,
    Server = 4,
    ServerWidth = 72 - 4,
    Port = 72,
    Interval = 208,
    TimeZone = 212,
};

// Both a value of the record's TimeZone field and an index into Zones, so the two uses must stay
// in step.
constexpr int CustomZone = 13;
constexpr int AutoZone = 14;

// Order and length matter, because on_radioButton_clicked selects by position. Indexes 13 and 14
// fall on "GMT+08:00" and "GMT+09:00", but there they carry the server mode and not a zone.
const char *const Zones[] = {
    "GMT+00:00", "GMT+01:00", "GMT+02:00", "GMT+03:00", "GMT+03:30", "GMT+04:00", "GMT+04:30", "GMT+05:00", "GMT+05:30",
    "GMT+05:45", "GMT+06:00", "GMT+06:30", "GMT+07:00", "GMT+08:00", "GMT+09:00", "GMT+09:30", "GMT+10:00", "GMT+11:00",
    "GMT+12:00", "GMT+13:00", "GMT-01:00", "GMT-02:00", "GMT-03:00", "GMT-03:30", "GMT-04:00", "GMT-05:00", "GMT-06:00",
    "GMT-07:00", "GMT-08:00", "GMT-09:00", "GMT-10:00", "GMT-11:00", "GMT-12:00",
};

} // namespace

CNetNTPConfig::CNetNTPConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetNTPConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetNTPConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    for (const char *zone : Zones)
        ui->comboBoxTimeZone->addItem(tr(zone));
    // The list stays hidden because the radio buttons set it; it still has to exist, as
    // writeRecord takes the mode from it.
    ui->comboBoxTimeZone->hide();
    ui->labelTimeZone->hide();
    ui->lineEditHostPort->setValidator(new QIntValidator(1, 65535, ui->lineEditHostPort));
    ui->lineEditUpdateInterval->setValidator(new QIntValidator(1, 99999, ui->lineEditUpdateInterval));
    connect(ui->checkBoxEnableNtp, &QCheckBox::stateChanged, this, &CNetNTPConfig::onstateChanged);
    m_group = new QButtonGroup(this);
    // The ids are what on_radioButton_clicked receives: 0 means custom, 1 automatic.
    m_group->addButton(ui->radioButtonCustom, 0);
    m_group->addButton(ui->radioButtonAuto, 1);
    connect(m_group, &QButtonGroup::idClicked, this, &CNetNTPConfig::on_radioButton_clicked);
}

CNetNTPConfig::~CNetNTPConfig() = default;

void CNetNTPConfig::onstateChanged(int state)
{
    // A partially checked state changes nothing.
    if (state != Qt::Unchecked && state != Qt::Checked)
        return;
    const bool on = state == Qt::Checked;
    ui->lineEditHostIP->setEditEnabled(on);
    for (QWidget *w : {static_cast<QWidget *>(ui->lineEditHostPort), static_cast<QWidget *>(ui->comboBoxTimeZone),
                       static_cast<QWidget *>(ui->lineEditUpdateInterval)})
        w->setEnabled(on);
}

void CNetNTPConfig::on_radioButton_clicked(int id)
{
    const bool custom = id == 0;
    for (QWidget *w : {static_cast<QWidget *>(ui->lineEditHostIP), static_cast<QWidget *>(ui->labelHostIP),
                       static_cast<QWidget *>(ui->lineEditHostPort), static_cast<QWidget *>(ui->labelHostPort)})
        w->setVisible(custom);
    ui->comboBoxTimeZone->setCurrentIndex(custom ? CustomZone : AutoZone);
}

void CNetNTPConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "updateNTPConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const bool on = r.uint8(Enable) != 0;
    // Set directly, because setChecked below sends no stateChanged when the box already has the
    // value read.
    ui->lineEditHostIP->setEditEnabled(on);
    for (QWidget *w : {static_cast<QWidget *>(ui->lineEditHostPort), static_cast<QWidget *>(ui->comboBoxTimeZone),
                       static_cast<QWidget *>(ui->lineEditUpdateInterval)})
        w->setEnabled(on);
    const int zone = r.int32(TimeZone);
    // With another value in the field, the radio buttons and the visibility of the server widgets
    // stay as they were.
    if (zone == CustomZone || zone == AutoZone) {
        (zone == CustomZone ? ui->radioButtonCustom : ui->radioButtonAuto)->setChecked(true);
        // Repeats the work of on_radioButton_clicked, since idClicked comes from clicks and not
        // from setChecked.
        for (QWidget *w : {static_cast<QWidget *>(ui->lineEditHostIP), static_cast<QWidget *>(ui->labelHostIP),
                           static_cast<QWidget *>(ui->lineEditHostPort), static_cast<QWidget *>(ui->labelHostPort)})
            w->setVisible(zone == CustomZone);
    }
    ui->checkBoxEnableNtp->setChecked(on);
    ui->lineEditHostIP->setText(DeviceText::read(r, Server, ServerWidth));
    ui->lineEditHostPort->setText(QString::number(r.int32(Port)));
    ConfigListMapping::load(r, TimeZone, ConfigListMapping::Int32, ui->comboBoxTimeZone);
    ui->lineEditUpdateInterval->setText(QString::number(r.int32(Interval)));
}

bool CNetNTPConfig::writeRecord()
{
    ConfigRecord r = record();
    // The dotted text and its NUL; the rest of the server field stays as read.
    DeviceText::write(r, Server, 17, ui->lineEditHostIP->text(), DeviceText::NulOnly);
    r.setUInt8(Enable, ui->checkBoxEnableNtp->isChecked() ? 1 : 0);
    ConfigListMapping::store(r, TimeZone, ConfigListMapping::Int32, ui->comboBoxTimeZone);
    r.setInt32(Port, ui->lineEditHostPort->text().toInt());
    r.setInt32(Interval, ui->lineEditUpdateInterval->text().toInt());
    return true;
}
