/*
 * Reads and writes a ballast controller through the facade and spreads the answers over the sensor
 * labels and the channel panels. Requests are asynchronous: a lent buffer is entered in a set,
 * sent, and recognised by its address when takeAnswer() gets it back. The GUI side asks for the
 * channel record, while a worker thread asks for the sensor record at intervals. A device change
 * or a one-channel read first joins the worker, and a successful channel read starts it again
 * after a delay. m_pending tells whether an answer concerns one channel or, at -1, all of them.
 */
#include "CBallastSetWidget.h"

#include "BallastLook.h"

#include "CBallastChannelSetWidget.h"
#include "CGlobalLogic.h"
#include "CMyThread.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "ui_CBallastSetWidget.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QTimer>

#include <cstring>

using namespace BallastValues;

namespace {

using BallastLook::Cyan;
using BallastLook::Green;
using BallastLook::paint;

// Resets only the five readings, which showSensor() then displays as NC. The clock, channel modes
// and bus state in the record keep their values.
void clearSensors(Halvo_EBMSensorInfo &s)
{
    s.Illumination1 = s.Illumination2 = s.Temperature1 = s.Temperature2 = s.Humidity = Missing;
}

} // namespace

CBallastSetWidget::CBallastSetWidget(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::cBallastSetWidget>()), m_poller(std::make_unique<CMyThread>())
{
    // The worker receives this raw pointer, so the panel must outlive the thread; the destructor
    // sees to that by joining it.
    m_poller->setCallback(&CBallastSetWidget::pollLoop, this);
    m_ui->setupUi(this);

    m_ui->btnApply->setText(tr("Set"));
    m_ui->btnApply->setFixedSize(75, 35);
    m_ui->btnApply->setObjectName(QStringLiteral("CommonToolButton"));
    m_ui->btnApply->hide();
    connect(m_ui->btnApply, &QPushButton::clicked, this, &CBallastSetWidget::save);
    // The new object names replace those from the form, so that the id selectors in the style
    // sheet below match whole groups of labels and frames. The code reaches the widgets through
    // m_ui pointers and is not affected.
    for (QLabel *l : {m_ui->label_WndTitle, m_ui->label_Version, m_ui->label_hum, m_ui->label_t1, m_ui->label_t2,
                      m_ui->label_i1, m_ui->label_i2, m_ui->label_time})
        l->setObjectName(QStringLiteral("WLabel"));
    for (QLabel *l : {m_ui->label_humidity, m_ui->label_temp1, m_ui->label_temp2, m_ui->label_ill1, m_ui->label_ill2,
                      m_ui->label_hum_1, m_ui->label_temp_1, m_ui->label_temp_2, m_ui->label_ill_1, m_ui->label_ill_2,
                      m_ui->label_485Status})
        l->setObjectName(QStringLiteral("StatusLabel"));
    for (QFrame *f : {m_ui->frame1, m_ui->frame2, m_ui->frame3, m_ui->frame4})
        f->setObjectName(QStringLiteral("BallastFrame"));
    setStyleSheet(QStringLiteral("#WLabel{color:rgb(255,255,255);font-size:18px}#StatusLabel{font-size:20px}") +
                  QStringLiteral("#BallastFrame{border:1px solid;border-color:rgb(111,111,111);border-radius:5px;}"));

    clearSensors(m_status);

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &CBallastSetWidget::timerUpdate);
    m_clock->start();

    m_loading = new QWidget(this);
    m_loading->resize(128, 128);
    m_loading->raise();
    m_loading->move((width() - 128) / 2, (width() - 128) / 2);
    auto *picture = new QLabel(m_loading);
    picture->setObjectName(QStringLiteral("PageDisabledForwordPic"));
    picture->setFixedSize(124, 124);
    picture->move(2, 2);
    auto *movie =
        new QMovie(CSkinManager::skinPath() + QStringLiteral("/image/loading_124_124.gif"), QByteArray(), picture);
    if (movie->isValid()) {
        picture->setMovie(movie);
        movie->start();
    }
    m_loading->hide();
    connect(this, &CBallastSetWidget::showLoading, m_loading, &QWidget::show);
    connect(this, &CBallastSetWidget::hideLoading, m_loading, &QWidget::hide);

    QFrame *frames[ChannelCount] = {m_ui->frame1, m_ui->frame2, m_ui->frame3, m_ui->frame4};
    for (int k = 0; k < ChannelCount; ++k) {
        auto *layout = new QGridLayout(frames[k]);
        // The panel is given a number from 1 to ChannelCount, while m_panels and the channel
        // arguments of the slots here count from 0.
        auto *panel = new CBallastChannelSetWidget(frames[k], k + 1);
        layout->addWidget(panel);
        panel->clearBallastCfg();
        connect(panel, &CBallastChannelSetWidget::ballastCfgChange, this, &CBallastSetWidget::ballastSetUpdate);
        connect(panel, &CBallastChannelSetWidget::refreshBtnClicked, this, &CBallastSetWidget::refreshChannel);
        connect(panel, &CBallastChannelSetWidget::ballastStatusThreadControl, this,
                &CBallastSetWidget::updateBallastStatusThread);
        connect(this, &CBallastSetWidget::deviceChange, panel, &CBallastChannelSetWidget::decInfoChange);
        m_panels[k] = panel;
    }

    CGlobalLogic *facade = CGlobalLogic::Instance();
    // These signals also report requests made by other pages, so the two handlers must sort out
    // what belongs to this panel.
    connect(facade, &CGlobalLogic::deviceConfigUpdated, this, &CBallastSetWidget::onDeviceConfigUpdate);
    connect(facade, &CGlobalLogic::deviceConfigSaved, this, &CBallastSetWidget::onDeviceConfigSaved);
    updateBallastStatus();
}

CBallastSetWidget::~CBallastSetWidget()
{
    // Joining here, before any member is destroyed, matters because the worker uses the mutexes,
    // the request set and the condition of this object.
    StopBallastStatusThread();
    // Requests still unanswered keep their lent buffers: the library may
    // yet fill them, and the facade takes them back when it stops.
}

// A thread may still count as running for a moment after poll() has left its loop; m_loopEnded
// keeps that moment from passing as polling.
bool CBallastSetWidget::isPolling() const
{
    return m_poller->isRunning() && !m_loopEnded.load();
}

int32_t CBallastSetWidget::pollLoop(void *self)
{
    static_cast<CBallastSetWidget *>(self)->poll();
    return 0;
}

// Worker loop. The mutex is held while m_stop is tested and released while a request is prepared
// and sent, so the GUI thread can set the flag without waiting for the facade call. The first
// request goes out at once, not after the first interval.
void CBallastSetWidget::poll()
{
    std::unique_lock<std::mutex> lock(m_pollMutex);
    while (!m_stop) {
        const long device = m_device.load();
        lock.unlock();
        CGlobalLogic *facade = CGlobalLogic::Instance();
        // Registered before it is sent, so that an early answer finds it.
        char *buffer = facade->lendConfigBuffer(int(sizeof(Halvo_EBMSensorInfo)));
        {
            std::lock_guard<std::mutex> guard(m_statusMutex);
            m_statusRequests.insert(buffer);
        }
        ++m_polls;
        // With a result of 0 or less the buffer is struck off and handed back here, because
        // takeAnswer() is then not relied on to release it.
        if (facade->getDeviceConfig(device, -1, SensorsType, buffer, int(sizeof(Halvo_EBMSensorInfo)), -1) <= 0) {
            std::lock_guard<std::mutex> guard(m_statusMutex);
            m_statusRequests.remove(buffer);
            facade->releaseConfigBuffer(buffer);
        }
        lock.lock();
        // The predicate is checked under the mutex, so a stop requested just before the wait is
        // not lost, and a spurious wake-up does not cut the interval short.
        m_wake.wait_for(lock, std::chrono::milliseconds(PollMs), [this] { return m_stop; });
    }
    // Set while the mutex is still held. StartBallastStatusThread() takes the same mutex to clear
    // m_stop, so it either does so before the loop sees the stop, and the worker goes on, or finds
    // m_loopEnded already true and starts a new run.
    m_loopEnded = true;
}

// Clearing m_stop first can keep a worker going that was asked to stop but has not yet noticed.
void CBallastSetWidget::StartBallastStatusThread()
{
    qDebug() << "StartBallastStatusThread";
    {
        std::lock_guard<std::mutex> lock(m_pollMutex);
        m_stop = false;
    }
    if (m_poller->isRunning() && !m_loopEnded.load())
        return; // a running worker goes on
    // The loop may have ended while its thread is still finishing, so that run is waited for
    // before the next one. m_loopEnded is cleared before start(), as clearing it later could wipe
    // out the mark of a worker that had already ended.
    m_poller->waitFinished();
    m_loopEnded = false;
    m_poller->start();
}

// Blocks the caller until the worker has left, which may include a facade call in progress. After
// it returns, no further status request is sent until the next start.
void CBallastSetWidget::StopBallastStatusThread()
{
    qDebug() << "StopBallastStatusThread";
    {
        std::lock_guard<std::mutex> lock(m_pollMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_poller->waitFinished();
}

void CBallastSetWidget::updateBallastStatusThread(bool run)
{
    qDebug().noquote() << QStringLiteral("%1 %2\n").arg(QStringLiteral("updateBallastStatusThread")).arg(run);
    if (run) {
        StartBallastStatusThread();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_pollMutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

// Callers set ChannelIndex and PowerCmd in m_all beforehand; the copy carries them into the
// request. Since the library fills the copy, m_all stays unchanged until takeAnswer() has checked
// the answer.
void CBallastSetWidget::readChannels()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    char *copy = facade->lendConfigBuffer(int(sizeof m_all));
    std::memcpy(copy, &m_all, sizeof m_all);
    m_channelRequests.insert(copy);
    emit showLoading();
    if (facade->getDeviceConfig(m_device.load(), -1, ChannelsType, copy, int(sizeof m_all), -1) <= 0) {
        m_channelRequests.remove(copy);
        facade->releaseConfigBuffer(copy);
    }
}

void CBallastSetWidget::deviceChanged(long device, int channel)
{
    // A device number of 0 or less means that nothing is connected: polling is told to stop, the
    // readings turn to NC and the panels are emptied.
    if (device <= 0) {
        std::memset(&m_all, 0, sizeof m_all);
        updateBallastStatusThread(false);
        clearSensors(m_status);
        updateBallastStatus();
        for (CBallastChannelSetWidget *panel : m_panels)
            panel->clearBallastCfg();
        FancyMessageBox::showMessage(tr("Device Disconnected"));
        return;
    }
    if (device != m_device.load()) {
        // The worker is joined before m_device changes, so no request for the old device can
        // follow the switch. Answers still on their way for it are dropped in takeAnswer() by the
        // device comparison, though their buffers are released.
        StopBallastStatusThread();
        m_device = device;
        m_channel = channel;
    }
    // With -1 the answer goes to all panels. This also happens when the same device is chosen
    // again, in which case a running poller is left alone.
    m_pending = -1;
    m_all.ChannelIndex = -1;
    m_all.PowerCmd = 1;
    readChannels();
}

// Rereads the device for the sake of one panel. Polling pauses meanwhile and is resumed by
// takeAnswer() when the read succeeds.
void CBallastSetWidget::refreshChannel(int channel)
{
    if (channel < 0 || channel >= ChannelCount)
        return;
    m_pending = channel;
    m_all.ChannelIndex = channel;
    m_all.PowerCmd = 1;
    StopBallastStatusThread();
    readChannels();
}

void CBallastSetWidget::setOffset(int seconds)
{
    m_offset = seconds;
    for (CBallastChannelSetWidget *panel : m_panels)
        panel->setDeviceTimeOffset(seconds);
}

// Takes over the settings of one channel and writes the record at once. The offset must be stored
// before save(), which works out the controller's clock from it. m_pending keeps the channel, so
// that a successful save leads to a reread of just that one.
void CBallastSetWidget::ballastSetUpdate(Halvo_EBM_Cfg *cfg, int channel, int offset, int powerCommand)
{
    if (!cfg || channel < 0 || channel >= ChannelCount)
        return;
    std::memcpy(&m_all.Channels[channel], cfg, sizeof(Halvo_EBM_Cfg));
    setOffset(offset);
    m_pending = channel;
    m_all.ChannelIndex = channel;
    m_all.PowerCmd = powerCommand != 0 ? 1 : 0;
    save();
}

// Sends the whole record with the local time shifted by m_offset. With an offset of 3600 at 10:15
// local time, hour 11 and minute 15 are written; the year goes out as two digits, 2031 as 31.
void CBallastSetWidget::save()
{
    const QDateTime controller = QDateTime::currentDateTime().addSecs(m_offset);
    m_all.Year = controller.date().year() % 100;
    m_all.Month = controller.date().month();
    m_all.Day = controller.date().day();
    m_all.Hour = controller.time().hour();
    m_all.Minute = controller.time().minute();
    CGlobalLogic::Instance()->setDeviceConfig(m_device.load(), -1, ChannelsType, &m_all, int(sizeof m_all));
}

void CBallastSetWidget::onDeviceConfigSaved(long device, int, int type, int result)
{
    if (type != ChannelsType || device != m_device.load())
        return;
    if (result > 0) {
        // After a save with no single channel pending there is no reread, only the message.
        if (m_pending != -1)
            refreshChannel(m_pending);
        FancyMessageBox::showMessage(tr("Save Success !"));
    } else {
        FancyMessageBox::showMessage(QStringLiteral("%1 nRet=%2").arg(tr("Save Fail")).arg(result));
    }
}

void CBallastSetWidget::onDeviceConfigUpdate(long device, int channel, int type, const char *data, int length,
                                             int result)
{
    // Only the pointer is captured, not the bytes, so the buffer has to stay lent until
    // takeAnswer() releases it. With this panel as the timer's context, the call is dropped if the
    // panel is destroyed during the pause.
    QTimer::singleShot(AnswerPauseMs, this, [=] {
        emit hideLoading();
        takeAnswer(device, channel, type, data, length, result);
    });
}

void CBallastSetWidget::takeAnswer(long device, int channel, int type, const char *data, int length, int result)
{
    // Every request of this panel asks the device as a whole (channel -1).
    const bool asked = device == m_device.load() && channel == -1;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (type == ChannelsType) {
        // Only the answers to this panel's own requests: another page's
        // buffer is never read or released here.
        if (!m_channelRequests.remove(data))
            return;
        // An answer of another size or from a formerly bound device leaves m_all alone but still
        // reaches the release below, so its buffer is not kept.
        if (length == int(sizeof m_all) && asked) {
            if (result > 0) {
                std::memcpy(&m_all, data, sizeof m_all);
                setOffset(clockOffset(m_all, QDateTime::currentDateTime()));
                if (m_pending == -1) {
                    m_ui->label_Version->setText(QStringLiteral("V%1.%2%3")
                                                     .arg(QLatin1Char(m_all.Version[0]))
                                                     .arg(QLatin1Char(m_all.Version[1]))
                                                     .arg(QLatin1Char(m_all.Version[2])));
                    emit deviceChange(&m_all);
                } else if (m_pending >= 0 && m_pending < ChannelCount) {
                    m_panels[m_pending]->updateDevInfo(m_all.Channels[m_pending]);
                }
                QTimer::singleShot(PollerStartDelayMs, this, &CBallastSetWidget::StartBallastStatusThread);
            } else {
                FancyMessageBox::showMessage(QStringLiteral("%1 nRet=%2").arg(tr("Get Fail")).arg(result));
                // The panels are given the record held from before, since the failed answer was
                // not copied.
                emit deviceChange(&m_all);
            }
        }
        facade->releaseConfigBuffer(data);
        return;
    }
    if (type != SensorsType)
        return;
    {
        // The worker inserts into this set at the same time, hence the lock; m_channelRequests
        // needs none because the worker does not touch it.
        std::lock_guard<std::mutex> guard(m_statusMutex);
        if (!m_statusRequests.remove(data))
            return;
    }
    if (result > 0 && length >= int(sizeof m_status) && asked) {
        std::memcpy(&m_status, data, sizeof m_status);
        updateBallastStatus();
        // Serves the log line only. The record holds a two-digit year, so 31 becomes 2031.
        const QDateTime controller(QDate(2000 + m_status.Year, m_status.Month, m_status.Day),
                                   QTime(m_status.Hour, m_status.Minute));
        qDebug() << controller.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Each accepted status answer measures the offset afresh, so the displayed clock follows
        // the controller even when its time is changed elsewhere.
        setOffset(clockOffset(m_status, QDateTime::currentDateTime()));
        for (CBallastChannelSetWidget *panel : m_panels)
            panel->updateBallastStatus(&m_status);
    }
    facade->releaseConfigBuffer(data);
}

void CBallastSetWidget::showSensor(QLabel *value, QLabel *unit, int reading, bool temperature)
{
    if (reading == Missing) {
        value->setText(QStringLiteral(" NC"));
        paint(value, Qt::gray);
        unit->hide();
        return;
    }
    if (temperature)
        unit->setText(m_fahrenheit ? tr("F") : tr("C"));
    value->setText(QStringLiteral("%1 ").arg(temperature && m_fahrenheit ? toFahrenheit(reading) : reading));
    paint(value, Green);
    unit->show();
}

// One channel is enough to switch the whole panel to Fahrenheit: modes 1, 17, 2 and 255 give true
// because of the 17, while 255 is passed over. The unit is settled first, as showSensor() reads it
// for both temperatures.
void CBallastSetWidget::updateBallastStatus()
{
    m_fahrenheit = false;
    for (int mode : m_status.ChannelMode)
        if (mode > 16 && mode != 255)
            m_fahrenheit = true;
    for (CBallastChannelSetWidget *panel : m_panels)
        panel->setFahrenheit(m_fahrenheit);
    for (QLabel *unit :
         {m_ui->label_temp_1, m_ui->label_temp_2, m_ui->label_ill_1, m_ui->label_ill_2, m_ui->label_hum_1})
        paint(unit, Cyan);
    showSensor(m_ui->label_temp1, m_ui->label_temp_1, m_status.Temperature1, true);
    showSensor(m_ui->label_temp2, m_ui->label_temp_2, m_status.Temperature2, true);
    showSensor(m_ui->label_ill1, m_ui->label_ill_1, m_status.Illumination1, false);
    showSensor(m_ui->label_ill2, m_ui->label_ill_2, m_status.Illumination2, false);
    showSensor(m_ui->label_humidity, m_ui->label_hum_1, m_status.Humidity, false);
    if (m_status.Bus485State == 0) {
        m_ui->label_485Status->setText(tr("485Abnormal"));
        paint(m_ui->label_485Status, Qt::red);
        m_ui->label_485Status->show();
    } else {
        m_ui->label_485Status->setText(tr("485Normal"));
        m_ui->label_485Status->hide();
    }
}

// The controller's time is derived from the local clock and the last known offset, so the label
// advances between answers without asking the device.
void CBallastSetWidget::timerUpdate()
{
    m_ui->label_time->setText(
        QDateTime::currentDateTime().addSecs(m_offset).toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

void CBallastSetWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setBrush(QColor(50, 68, 65));
    // An outline one pixel wide is drawn on the right and bottom edge of its rectangle, so the
    // rectangle is made one smaller: at a width of 100 the last line falls on column 99, still
    // inside.
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 5, 5);
}
