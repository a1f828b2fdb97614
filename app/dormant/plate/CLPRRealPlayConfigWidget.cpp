/*
 * Runs the quick settings beside a video window and lists recognised plates. The window number is
 * resolved to a device and channel, which bindExchanges passes to the four exchanges before they
 * read or write. A changed light or recognition combo is written at once; m_filling holds that
 * back while a read answer fills the combos. The area button only asks for a snapshot, and the
 * plate area dialog opens when that picture arrives.
 */
#include "CLPRRealPlayConfigWidget.h"

#include "CGlobalLogic.h"
#include "CLPRLedShowWidget.h"
#include "CLPRPlateAreaSetDialog.h"
#include "CLprConfigDialog.h"
#include "CLprFunctionExchange.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "ui_CLPRRealPlayConfigWidget.h"

#include <QDateTime>
#include <QHeaderView>
#include <QIntValidator>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

CLPRRealPlayConfigWidget::Runner &runner()
{
    // One runner serves all panels and is created on first use. The default runs the dialog
    // modally and returns when it closes.
    static CLPRRealPlayConfigWidget::Runner r = [](QDialog &d) { d.exec(); };
    return r;
}

} // namespace

void CLPRRealPlayConfigWidget::setDialogRunner(Runner r)
{
    // An empty runner restores the modal default, so the stored one can always be called.
    runner() = r ? r : [](QDialog &d) { d.exec(); };
}

CLPRRealPlayConfigWidget::CLPRRealPlayConfigWidget(QWidget *parent)
    : QWidget(parent), m_ui(new Ui::CLPRRealPlayConfigWidget), m_plates(new QStandardItemModel(0, 3, this)),
      m_lightX(new CLprFunctionExchange(LPRLightControl, this)),
      m_modeX(new CLprFunctionExchange(LPRRecognizeMode, this)),
      m_ledX(new CLprFunctionExchange(LPRLedShowConfig, this)),
      m_gateX(new CLprFunctionExchange(LPROpenGateConfig, this))
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CLPRRealPlayConfigWidget"));
    Ui::CLPRRealPlayConfigWidget *f = m_ui;
    // The light and recognition combos are filled before their signals are connected. Adding the
    // first entry selects it, and with the slots connected that would write a setting to the
    // camera. The item data is the value that is sent.
    f->comboBoxLightMode->addItem(tr("Close"), 0);
    f->comboBoxLightMode->addItem(tr("Open"), 1);
    f->comboBoxLightMode->addItem(tr("Auto Adjust"), 2);
    for (int level = 1; level <= 10; ++level)
        f->comboBoxLightLevel->addItem(QString::number(level), level);
    // The level can be chosen only in mode "Open", and the list starts on "Close".
    f->comboBoxLightLevel->setEnabled(false);
    f->comboBoxRecognizeMode->addItem(tr("Video"), 0);
    f->comboBoxRecognizeMode->addItem(tr("Group Coil"), 1);
    f->comboBoxRecognizeMode->addItem(tr("Auto"), 2);
    f->lineEditInterval->setText(QStringLiteral("10"));
    f->lineEditInterval->setValidator(new QIntValidator(0, 255, f->lineEditInterval));
    f->lineEditData->setValidator(new QIntValidator(f->lineEditData));

    m_plates->setHorizontalHeaderLabels({tr("Device Name"), tr("Time"), tr("Plate")});
    QTableView *t = f->tableViewLPRInfo;
    t->setModel(m_plates);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setColumnWidth(0, 110);
    t->setColumnWidth(1, 130);
    t->setColumnWidth(2, 90);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->hide();
    t->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    t->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    using W = CLPRRealPlayConfigWidget;
    connect(f->toolButtonLedConfig, &QToolButton::clicked, this, &W::onBtnLedConfig);
    connect(f->toolButtonRecognize, &QToolButton::clicked, this, &W::onBtnRecognize);
    connect(f->toolButtonSave, &QToolButton::clicked, this, &W::onBtnSaveLedShow);
    connect(f->toolButtonOpenGate, &QToolButton::clicked, this, &W::onBtnOpenGate);
    connect(f->toolButtonSetArea, &QToolButton::clicked, this, &W::onBtnSetArea);
    connect(f->comboBoxLightMode, &QComboBox::currentIndexChanged, this, &W::onLightModeChanged);
    connect(f->comboBoxLightLevel, &QComboBox::currentIndexChanged, this, &W::onLightLevelChanged);
    connect(f->comboBoxRecognizeMode, &QComboBox::currentIndexChanged, this, &W::onRecognizeModeChanged);
    connect(f->comboBoxShowType, &QComboBox::currentIndexChanged, this, &W::onShowTypeChanged);
    connect(f->comboBoxLineNo, &QComboBox::currentIndexChanged, this, &W::onLineNoChanged);
    connect(m_lightX, &CLprFunctionExchange::readAnswered, this, &W::onLightRead);
    connect(m_modeX, &CLprFunctionExchange::readAnswered, this, &W::onModeRead);
    // Passing this as the context ends the connection with the panel, although the lambda uses no
    // member.
    connect(m_ledX, &CLprFunctionExchange::writeAnswered, this, [](int result) {
        FancyMessageBox::showMessage(result > 0 ? tr("Set Led Show Config Success") : tr("Set Led Show Config Failed"));
    });
    connect(m_gateX, &CLprFunctionExchange::writeAnswered, this, [](int result) {
        FancyMessageBox::showMessage(result > 0 ? tr("Open Gate Config Success") : tr("Open Gate Config Failed"));
    });
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // These signals come from one shared object and reach every panel, so each slot first compares
    // the window or the device and channel with its own.
    connect(facade, &CGlobalLogic::capturePictureByPlateFunction, this, &W::onCapturePictureByPlateFunction);
    connect(facade, &CGlobalLogic::showVideoRsp, this, &W::onOpenVideoResult);
    connect(facade, &CGlobalLogic::closeVideoRsp, this, &W::onCloseVideoResult);
    // Chosen after the connections, so the data labels follow the choice.
    f->comboBoxShowType->addItem(tr("Free parking"), 0);
    f->comboBoxShowType->addItem(tr("Amount"), 1);
    f->comboBoxLineNo->addItem(tr("First Line"), 1);
    f->comboBoxLineNo->addItem(tr("Second Line"), 2);
}

CLPRRealPlayConfigWidget::~CLPRRealPlayConfigWidget()
{
    delete m_ui;
}

void CLPRRealPlayConfigWidget::bindExchanges()
{
    // Each exchange is told the device and channel separately, so this has to follow every change
    // of m_device or m_channel; otherwise later requests would still go to the previous camera.
    for (CLprFunctionExchange *x : {m_lightX, m_modeX, m_ledX, m_gateX})
        x->setDeviceChannel(m_device, m_channel);
}

void CLPRRealPlayConfigWidget::setWindowIndex(int window)
{
    m_window = window;
    // Starting at 0 means that a lookup which fills in nothing gives the same state as a closed
    // video.
    int device = 0, channel = 0;
    CGlobalLogic::Instance()->getWndChannelInfo(window, &device, &channel);
    m_device = device;
    m_channel = channel;
    // Bound before the reads, which would otherwise ask the previous camera. The answers go to
    // onLightRead and onModeRead, and the buffers are members because they must last until then.
    bindExchanges();
    m_lightX->read(m_light.data(), int(m_light.size()));
    m_modeX->read(m_mode.data(), int(m_mode.size()));
    retitle();
}

void CLPRRealPlayConfigWidget::onOpenVideoResult(int window, long)
{
    if (window != m_window)
        return;
    int device = 0, channel = 0;
    CGlobalLogic::Instance()->getWndChannelInfo(window, &device, &channel);
    m_device = device;
    m_channel = channel;
    // Only the target changes here. Light and mode are not read again, so their combos keep what
    // they showed.
    bindExchanges();
    retitle();
}

void CLPRRealPlayConfigWidget::onCloseVideoResult(int window)
{
    if (window != m_window)
        return;
    // m_window is kept, so that onOpenVideoResult recognises the window when it is opened again.
    m_device = 0;
    m_channel = 0;
    bindExchanges();
    m_ui->groupBoxIP->setTitle(tr("Unkown"));
}

QString CLPRRealPlayConfigWidget::deviceName(long device) const
{
    Halvo_DeviceInfo info{};
    // Only a positive result counts as found. Plate rows ask for names too, and their device need
    // not be the one this panel is bound to.
    if (CGlobalLogic::Instance()->getDeviceInfo(int(device), &info) > 0)
        return FixedText::read(info.Name);
    return tr("Unkown");
}

void CLPRRealPlayConfigWidget::retitle()
{
    m_ui->groupBoxIP->setTitle(deviceName(m_device));
}

// Both bytes carry the entries' values: the mode 0 to 2, the level 1 to 10.
void CLPRRealPlayConfigWidget::writeLight()
{
    // Filling the combos from a read fires their change signals. Without this test the values just
    // read would be sent back, the first time as the new mode paired with the old level.
    if (m_filling)
        return;
    // Written from a copy: the read record may still be lent to the library.
    std::array<uint8_t, 4> light{};
    light[0] = uint8_t(m_ui->comboBoxLightMode->currentData().toInt());
    light[1] = uint8_t(m_ui->comboBoxLightLevel->currentData().toInt());
    m_lightX->write(light.data(), int(light.size()));
}

void CLPRRealPlayConfigWidget::onLightModeChanged(int index)
{
    if (index < 0)
        return;
    // Runs while filling as well, so a mode read from the camera also enables or disables the
    // level; only the write is held back.
    m_ui->comboBoxLightLevel->setEnabled(index == 1);
    writeLight();
}

void CLPRRealPlayConfigWidget::onLightLevelChanged(int index)
{
    if (index < 0)
        return;
    writeLight();
}

void CLPRRealPlayConfigWidget::onLightRead(int result)
{
    // A failed read is not reported and leaves the combos unchanged.
    if (result <= 0)
        return;
    // Values the lists do not hold leave them as they are.
    m_filling = true;
    // The bytes are looked up as item data, not used as positions: 1 and 7 select "Open" and the
    // level entry at index 6.
    if (const int mode = m_ui->comboBoxLightMode->findData(int(m_light[0])); mode >= 0)
        m_ui->comboBoxLightMode->setCurrentIndex(mode);
    if (const int level = m_ui->comboBoxLightLevel->findData(int(m_light[1])); level >= 0)
        m_ui->comboBoxLightLevel->setCurrentIndex(level);
    // Nothing between setting and clearing the flag may return early, or later choices by the user
    // would no longer be written.
    m_filling = false;
}

void CLPRRealPlayConfigWidget::onRecognizeModeChanged(int index)
{
    if (index < 0 || m_filling)
        return;
    std::array<uint8_t, 4> mode{};
    // The index can be sent directly because the entries' values 0 to 2 equal their positions. The
    // other three bytes stay 0.
    mode[0] = uint8_t(index);
    m_modeX->write(mode.data(), int(mode.size()));
}

void CLPRRealPlayConfigWidget::onModeRead(int result)
{
    // Values from 3 up are ignored; an index beyond the list would clear the choice.
    if (result <= 0 || m_mode[0] >= m_ui->comboBoxRecognizeMode->count())
        return;
    m_filling = true;
    m_ui->comboBoxRecognizeMode->setCurrentIndex(m_mode[0]);
    m_filling = false;
}

void CLPRRealPlayConfigWidget::onBtnRecognize()
{
    // The trigger has no answer of its own.
    m_trigger = 1;
    // Goes straight to the facade and not through an exchange. The value is a member, so its
    // address stays valid after this slot returns.
    CGlobalLogic::Instance()->setDeviceConfigByFunction(m_device, m_channel, LPRRecognizeTrigger, &m_trigger, 1, 0,
                                                        nullptr);
}

void CLPRRealPlayConfigWidget::onBtnOpenGate()
{
    // The record is built afresh for each press: the first byte is 1 and the rest 0. The result
    // message comes from the answer handler connected in the constructor.
    m_openGate.fill(0);
    m_openGate[0] = 1;
    m_gateX->write(m_openGate.data(), int(m_openGate.size()));
}

void CLPRRealPlayConfigWidget::onShowTypeChanged(int index)
{
    // The texts are translated under this class's name. An index of -1 leaves both labels as they
    // are.
    CLPRLedShowWidget::labelData(metaObject()->className(), m_ui->labelData, m_ui->labelData2, index);
}

void CLPRRealPlayConfigWidget::onLineNoChanged(int) {}

void CLPRRealPlayConfigWidget::onBtnSaveLedShow()
{
    m_ledShow.showType = uint8_t(std::max(m_ui->comboBoxShowType->currentIndex(), 0));
    m_ledShow.lineNumber = uint8_t(std::max(m_ui->comboBoxLineNo->currentIndex(), 0) + 1);
    // Limited before the cast so that it cannot wrap: 300 is sent as 255. Empty text is sent as 0.
    m_ledShow.interval = uint8_t(std::clamp(m_ui->lineEditInterval->text().toInt(), 0, 255));
    m_ledShow.data = m_ui->lineEditData->text().toInt();
    m_ledX->write(&m_ledShow, int(sizeof m_ledShow));
}

void CLPRRealPlayConfigWidget::onBtnLedConfig()
{
    // Created on first use and then kept as a child of the panel. The channel is set on every call
    // because the panel may have moved to another camera since.
    if (!m_config) {
        m_config = new CLprConfigDialog(this);
        m_config->resize(750, 540);
    }
    m_config->setDeviceChannel(m_device, m_channel);
    runner()(*m_config);
}

void CLPRRealPlayConfigWidget::onBtnSetArea()
{
    // Only requests the picture. onCapturePictureByPlateFunction goes on from there, and if no
    // picture comes no dialog opens.
    CGlobalLogic::Instance()->captureByChannel(int(m_device), m_channel, 0, 1);
}

void CLPRRealPlayConfigWidget::onCapturePictureByPlateFunction(long device, int channel, int, const QString &path)
{
    // Only the snapshot of this panel's camera opens its plate area.
    if (device != m_device || channel != m_channel)
        return;
    if (!m_area)
        m_area = new CLPRPlateAreaSetDialog(this);
    m_area->setDeviceChannel(m_device, m_channel);
    // No area is passed, because the dialog reads it from the camera when shown. Channel and path
    // must both be set before the runner shows it.
    m_area->setPlateAreaConfig(nullptr, path);
    runner()(*m_area);
}

void CLPRRealPlayConfigWidget::addPlateRecord(long device, int, int, const QString &picturePath, char *,
                                              const QString &)
{
    // Time and plate come from the picture's file name: in a_b_time_AB123.jpg part 2 is the time
    // and part 3 the plate. The chop drops a dot and a three-letter extension; a longer extension
    // would leave a remnant in the plate.
    QString name = picturePath.section(QLatin1Char('/'), -1);
    name.chop(4);
    const QStringList parts = name.split(QLatin1Char('_'));
    // A name without time and plate parts is no plate result.
    if (parts.size() < 4)
        return;
    // New rows go in at the top, so the last row is the oldest. Removing it first keeps the table
    // within MaxPlateRows.
    if (m_plates->rowCount() >= MaxPlateRows)
        m_plates->removeRow(m_plates->rowCount() - 1);
    // The time must be 17 digits down to the milliseconds. Text that does not parse gives an
    // invalid time, which prints as empty, and the row is still added.
    const QDateTime when = QDateTime::fromString(parts.at(2), QStringLiteral("yyyyMMddhhmmsszzz"));
    QList<QStandardItem *> row{new QStandardItem(deviceName(device)),
                               new QStandardItem(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
                               new QStandardItem(parts.at(3))};
    for (QStandardItem *cell : row)
        cell->setTextAlignment(Qt::AlignCenter);
    // The model takes ownership of the cells and deletes them with their row.
    m_plates->insertRow(0, row);
}
