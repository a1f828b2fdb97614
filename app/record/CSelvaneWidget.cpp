/*
 * Shows the plan tabs under a start and stop button and keeps them in step with the status number
 * in config.ini. A worker thread loops in poll(), which reads that number, corrects it when the
 * process is gone and reports it by signals. A click changes the page at once, then starts Selvane
 * or asks it to stop; the following polls confirm or undo what the click showed. The two threads
 * share m_stop and m_stopPending, which are atomic for that reason, while m_running belongs to the
 * GUI thread.
 */
#include "CSelvaneWidget.h"
#include "ui_CSelvaneWidget.h"

#include "AppPaths.h"
#include "CGlobalLogic.h"
#include "CMyThread.h"
#include "CRunStatus.h"
#include "CSelvaneDeviceSetWidget.h"
#include "CSelvaneDiskSetWidget.h"
#include "CSelvaneHandover.h"
#include "CSelvaneTimeSetWidget.h"
#include "CSelvaneVersionWidget.h"
#include "CSkinManager.h"
#include "FixedText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int PollMs = 50;
constexpr int StopWaitMs = 1000;

CSelvaneWidget::Starter &starter()
{
    static CSelvaneWidget::Starter start;
    return start;
}

// Anything but the two named states counts as running, an unknown number included; poll() relies
// on its process check to correct a stale one.
bool countsAsRunning(int status)
{
    return status != CRunStatus::Exited && status != CRunStatus::StopRequest;
}

} // namespace

void CSelvaneWidget::setStarter(Starter start)
{
    starter() = std::move(start);
}

CSelvaneWidget::CSelvaneWidget(QWidget *parent) : QWidget(parent), ui(new Ui::CSelvaneWidget)
{
    setObjectName(QStringLiteral("MainWidget_CSelvaneWidget"));
    m_deviceSet = new CSelvaneDeviceSetWidget(this);
    m_diskSet = new CSelvaneDiskSetWidget(this);
    m_timeSet = new CSelvaneTimeSetWidget(this);
    m_version = new CSelvaneVersionWidget(this);

    ui->setupUi(this);
    // The pages are made before the form's tab widget takes them.
    m_tabs = ui->tabWidget;
    m_recordLabel = ui->labelRecordStatus;
    m_runLabel = ui->labelRunStatus;
    m_statusButton = ui->toolButtonRunStatus;
    m_recordLabel->hide();
    ui->toolButtonUnused->hide();
    m_statusButton->setStyleSheet(statusButtonStyle(false));
    m_tabs->addTab(m_deviceSet, tr("Device Set"));
    m_tabs->addTab(m_diskSet, tr("Disk Set"));
    m_tabs->addTab(m_timeSet, tr("Time Set"));
    m_tabs->addTab(m_version, tr("Version"));

    connect(m_statusButton, &QToolButton::clicked, this, &CSelvaneWidget::onSetRunStatus);
    connect(this, &CSelvaneWidget::setRecordText, m_recordLabel, &QLabel::setText);
    connect(this, &CSelvaneWidget::setRunText, m_runLabel, &QLabel::setText);
    // The worker emits this signal and setRecordStatus, but the page lives in the GUI thread, so
    // these default connections queue the calls and the widgets are touched only there.
    connect(this, &CSelvaneWidget::setRunStatusStyle, this, &CSelvaneWidget::onSetRunStatusStyle);
    connect(this, &CSelvaneWidget::setRecordStatus, this, &CSelvaneWidget::onSetRecordStatus);

    // Started last, because the first poll may emit at once and needs the labels and connections
    // above.
    m_worker = new CMyThread(this);
    m_worker->setCallback(&CSelvaneWidget::pollRunStatus, this);
    m_worker->start(QThread::InheritPriority);
}

CSelvaneWidget::~CSelvaneWidget()
{
    // The flag is the loop's only exit, so it must be set before the wait; the worker uses this
    // page through a raw pointer.
    m_stop = true;
    m_worker->waitFinished(QDeadlineTimer(StopWaitMs));
    // The poll sleeps 50 ms at a time, so it has left its loop by now; the
    // thread must not outlive the page whatever happened.
    m_worker->waitFinished();
}

QString CSelvaneWidget::configPath()
{
    return AppPaths::inDataRoot(QStringLiteral("config.ini"));
}

int32_t CSelvaneWidget::pollRunStatus(void *page)
{
    static_cast<CSelvaneWidget *>(page)->poll();
    return 0;
}

void CSelvaneWidget::poll()
{
    const QString path = configPath();
    while (!m_stop) {
        int status = CRunStatus(path).read(CRunStatus::Exited);
        // With no stop pending and a status that does not count as running, the process is not
        // looked up, which spares an idle page that check in each round.
        if (countsAsRunning(status) || m_stopPending) {
            // A status left behind by a Selvane that died says nothing.
            const bool alive = CSelvaneHandover::isRunning();
            if (!alive && countsAsRunning(status))
                status = CRunStatus::Exited;
            // Once the file holds StopRequest, the status no longer counts as running and nothing
            // more is written. Only a running status written over the request brings it back here,
            // 50 ms or so later.
            if (m_stopPending && alive && countsAsRunning(status))
                CRunStatus::requestStop(path);
            // The flag survives while the process is still shutting down, in case it writes a
            // running status again. For a dead process the correction above has already removed
            // such a status.
            if (m_stopPending && !alive && !countsAsRunning(status))
                m_stopPending = false;
        }
        emit setRecordStatus(0, status);
        emit setRunStatusStyle(countsAsRunning(status));
        CMyThread::msleep(PollMs);
    }
}

QString CSelvaneWidget::statusButtonStyle(bool running) const
{
    // The dot tells the state, also under the pointer that just clicked it:
    // no state shows the other state's picture.
    const QString picture = running ? QStringLiteral("Status_On") : QStringLiteral("Status_Off");
    // The two-argument arg() replaces both markers in a single pass, so a percent sign in the skin
    // path is not taken for a marker.
    return QStringLiteral("QToolButton{border:0px;border-image:url(%1/icons/%2.png)}QToolButton:hover{border:0px;"
                          "border-image:url(%1/icons/%2.png)}QToolButton:checked{border:0px;border-image:url(%1/icons/"
                          "%2.png);color:rgb(250,250,250)}")
        .arg(CSkinManager::skinPath(), picture);
}

// Reached from a click and from each poll. The tabs are locked or unlocked only on a change, so
// the comparison must come before m_running is updated; the style is rebuilt each time and so
// follows a changed skin path.
void CSelvaneWidget::onSetRunStatusStyle(bool running)
{
    if (running != m_running)
        onSetWidgetEnableAndVisible(running);
    m_running = running;
    m_statusButton->setStyleSheet(statusButtonStyle(running));
}

// Disabling the tab widget disables its pages too, the Version page among them. The other three
// also carry a flag of their own, which has to be cleared and set along with it.
void CSelvaneWidget::onSetWidgetEnableAndVisible(bool running)
{
    m_tabs->setEnabled(!running);
    m_deviceSet->setEnabled(!running);
    m_diskSet->setEnabled(!running);
    m_timeSet->setEnabled(!running);
}

void CSelvaneWidget::onSetRunStatus()
{
    // This call flips m_running, so the test below sees the state just asked for: a click while
    // stopped makes it true and starts Selvane.
    onSetRunStatusStyle(!m_running);
    if (m_running) {
        startSelvane();
    } else {
        m_stopPending = true;
        CRunStatus::requestStop(configPath());
    }
}

void CSelvaneWidget::startSelvane()
{
    // A start cancels a stop still pending; otherwise poll() would ask the new process to stop as
    // well.
    m_stopPending = false;
    Halvo_UserInfo user{};
    CGlobalLogic::Instance()->getLoginedUser(&user);
    const QString name = FixedText::read(user.Name);
    // The password reaches Selvane through a private file, never the command line.
    const QString handover = CSelvaneHandover::writePassword(FixedText::read(user.Password));
    const QStringList args = CSelvaneHandover::arguments(name, handover);
    const QString program = AppPaths::inAppDir(QLatin1String(CSelvaneHandover::AppName));
    const bool started = starter() ? starter()(program, args) : QProcess::startDetached(program, args);
    // After a failed start nobody will read the handover file, so it is deleted rather than left
    // on disk with the password.
    if (!started && !handover.isEmpty())
        QFile::remove(AppPaths::inDataRoot(handover));
}

QString CSelvaneWidget::runText(int status)
{
    const QString prefix = tr("Run status") + QLatin1Char(' ');
    switch (status) {
    case 0:
        return prefix + tr("is not started");
    case 1:
        return prefix + tr("start");
    case 2:
        return prefix + tr("logging in");
    case 3:
        return prefix + tr("login failed");
    case 4:
        return prefix + tr("is running") + QLatin1Char('(') + tr("no power") + QLatin1Char(')');
    case 5:
        return prefix + tr("is running");
    case 6:
        return prefix + tr("is stopping");
    case 7:
        return prefix + tr("has stopped");
    // An unknown number is shown as it is, so untranslated 9 reads "Run status 9"; recordText
    // gives an empty text instead.
    default:
        return prefix + QString::number(status);
    }
}

QString CSelvaneWidget::recordText(int status)
{
    const QString prefix = tr("Record function") + QLatin1Char(' ');
    switch (status) {
    case 0:
    case 1:
        return prefix + tr("is not started");
    case 2:
        return prefix + tr("is starting");
    case 3:
        return prefix + tr("is recording");
    case 4:
        return prefix + tr("is stopping");
    case 5:
        return prefix + tr("has stopped");
    default:
        return QString();
    }
}

void CSelvaneWidget::onSetRecordStatus(int record, int run)
{
    emit setRecordText(recordText(record));
    emit setRunText(runText(run));
}
