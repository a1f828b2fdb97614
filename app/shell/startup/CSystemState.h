#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;

// The live-view page's gauge: the processor use of this process, of the
// whole computer and the memory this process holds, refreshed every 800 ms.
// Read from /proc. GUI thread only.
class CSystemState : public QWidget
{
    Q_OBJECT
public:
    explicit CSystemState(QWidget *parent = nullptr);

    // Resident memory of this process in megabytes (0 when unreadable).
    static int getMemoryUsage();

    // One refresh now (the timer's work).
    void refresh();

    QLabel *processLabel() const { return m_process; }
    QLabel *systemLabel() const { return m_system; }
    QLabel *memoryLabel() const { return m_memory; }

    // Text and colour of a percentage or a memory figure: "   %1%" / "   %1MB",
    // red from 90 percent or from 1 GiB.
    static void showPercent(QLabel *label, int percent);
    static void showMemory(QLabel *label, qint64 bytes);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    static bool readSystemTimes(uint64_t &idle, uint64_t &total);
    static qint64 processCpuMs();

    QLabel *m_process;
    QLabel *m_system;
    QLabel *m_memory;
    int m_timer = 0;
    qint64 m_lastTick = 0;
    qint64 m_lastProcessMs = 0;
    uint64_t m_lastIdle = 0;
    uint64_t m_lastTotal = 0;
};
