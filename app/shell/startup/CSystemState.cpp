/*
 * Shows processor and memory use in a small fixed-size grid of labels. Each timer tick runs
 * refresh, which reads running totals of processor time from /proc, subtracts those kept from the
 * previous reading and shows the difference as a percentage; memory is read afresh each time. The
 * constructor stores the first totals before it starts the timer, so the first tick already has
 * something to compare with. A percentage that cannot be worked out leaves its label as it was,
 * while unreadable memory clears its label.
 */
#include "CSystemState.h"

#include "CAppVersionInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>

#include <unistd.h>

namespace {

// Counts from its first call, so only differences between two results mean anything; changes to
// the system's date or time do not disturb them.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

QLabel *blackLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFixedHeight(18);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

// The label keeps its palette, so black has to be set again once a figure drops below its limit.
void setTextColour(QLabel *label, bool red)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, red ? QColor(255, 0, 0) : QColor(Qt::black));
    label->setPalette(palette);
}

} // namespace

CSystemState::CSystemState(QWidget *parent) : QWidget(parent)
{
    setFixedSize(210, 65);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    const QString app = CAppVersionInfo::Instance()->getVersionInfo().appName;
    m_process = blackLabel(QString(), this);
    m_system = blackLabel(QString(), this);
    m_memory = blackLabel(QString(), this);
    QLabel *processCaption = blackLabel(app + QLatin1Char(' ') + tr("CPU State: "), this);
    QLabel *systemCaption = blackLabel(tr("ALL CPU State: "), this);
    grid->addWidget(processCaption, 0, 0);
    grid->addWidget(m_process, 0, 1);
    grid->addWidget(systemCaption, 1, 0);
    grid->addWidget(m_system, 1, 1);
    // Both figures are shares of the whole computer: on a machine of many
    // processors a busy program shows a small number, which the tip explains.
    const int processors = std::max(1, QThread::idealThreadCount());
    const QString processTip = tr("Processor time used by %1, as a share of all %2 processors of this computer "
                                  "(one fully busy processor is %3%)")
                                   .arg(app.isEmpty() ? QCoreApplication::applicationName() : app)
                                   .arg(processors)
                                   .arg(100 / processors);
    const QString systemTip =
        tr("Processor time used by all programs, as a share of all %1 processors").arg(processors);
    for (QLabel *label : {processCaption, m_process})
        label->setToolTip(processTip);
    for (QLabel *label : {systemCaption, m_system})
        label->setToolTip(systemTip);
    grid->addWidget(blackLabel(tr("Memory State: "), this), 2, 0);
    grid->addWidget(m_memory, 2, 1);
    m_lastTick = monotonicMs();
    // The first reading compares against the process time at construction.
    m_lastProcessMs = processCpuMs();
    // A failed read leaves both members at 0, and the first successful refresh then shows the
    // average since boot.
    readSystemTimes(m_lastIdle, m_lastTotal);
    m_timer = startTimer(800);
}

qint64 CSystemState::processCpuMs()
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = file.readAll();
    // Fields after the parenthesised command name; utime and stime are the
    // 14th and 15th fields of the whole line.
    const int close = line.lastIndexOf(')');
    // The command name may itself contain spaces or parentheses, so only the last closing one ends
    // it.
    if (close < 0)
        return -1;
    // Skipping the parenthesis and the space makes index 0 the third field of the line, so the
    // 14th and 15th are at 11 and 12.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    const long hz = ::sysconf(_SC_CLK_TCK);
    // Clock ticks to milliseconds: 250 ticks at 100 per second give 2500.
    return hz > 0 ? ticks * 1000 / hz : -1;
}

bool CSystemState::readSystemTimes(uint64_t &idle, uint64_t &total)
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first line, labelled "cpu", sums all processors; the lines for single ones are not read.
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    if (fields.size() < 5 || fields[0] != "cpu")
        return false;
    total = 0;
    for (int i = 1; i < fields.size(); ++i)
        total += fields[i].toULongLong();
    // Time spent waiting for input or output, the fifth figure, counts as idle too where the
    // kernel reports it.
    idle = fields[4].toULongLong() + (fields.size() > 5 ? fields[5].toULongLong() : 0);
    return true;
}

int CSystemState::getMemoryUsage()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return 0;
    // The second field is the resident size in pages, not bytes.
    const qint64 bytes = fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE);
    return static_cast<int>(bytes >> 20);
}

void CSystemState::showPercent(QLabel *label, int percent)
{
    // Out of range, which includes the -1 refresh passes for no reading, keeps the previous text
    // and colour.
    if (percent < 0 || percent > 100)
        return;
    label->setText(QStringLiteral("   %1%").arg(percent));
    setTextColour(label, percent >= 90);
}

void CSystemState::showMemory(QLabel *label, qint64 bytes)
{
    if (bytes < 0) {
        label->clear();
        return;
    }
    label->setText(QStringLiteral("   %1MB").arg(bytes >> 20));
    setTextColour(label, bytes >= (qint64(1) << 30));
}

void CSystemState::refresh()
{
    const qint64 now = monotonicMs();
    const qint64 elapsed = now - m_lastTick;
    m_lastTick = now;
    const qint64 cpu = processCpuMs();
    int percent = -1;
    if (cpu >= 0 && elapsed > 0) {
        const int processors = std::max(1, QThread::idealThreadCount());
        // With 1200 ms of processor time in 800 ms on 8 processors, 150 percent of one processor
        // becomes 18 of the whole computer; both divisions round down.
        percent = static_cast<int>((cpu - m_lastProcessMs) * 100 / elapsed) / processors;
        m_lastProcessMs = cpu;
        if (percent > 100)
            percent = 0;
    }
    showPercent(m_process, percent);

    uint64_t idle = 0, total = 0;
    if (readSystemTimes(idle, total)) {
        // These totals already cover all processors, so no division by their number follows: 800
        // ticks passed with 600 idle show 25 percent.
        const uint64_t dt = total - m_lastTotal, di = idle - m_lastIdle;
        m_lastIdle = idle;
        m_lastTotal = total;
        if (dt > 0)
            showPercent(m_system, static_cast<int>((dt - di) * 100 / dt));
    }
    const int mb = getMemoryUsage();
    // Zero megabytes stands for an unreadable figure and is passed as -1, which clears the label.
    showMemory(m_memory, mb > 0 ? qint64(mb) << 20 : -1);
}

void CSystemState::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer)
        refresh();
}
