#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class CSelvaneWidget;
}

class CMyThread;
class CSelvaneDeviceSetWidget;
class CSelvaneDiskSetWidget;
class CSelvaneTimeSetWidget;
class CSelvaneVersionWidget;
class QLabel;
class QTabWidget;
class QToolButton;

// The recording-plan page: Selvane's run status with its start and stop
// button over the four plan tabs, which are locked while Selvane runs. A
// worker reads the run status from the data root's config.ini every 50 ms;
// GUI thread only, except the poll.
class CSelvaneWidget : public QWidget
{
    Q_OBJECT
public:
    // How Selvane is started detached; tests replace it (null: QProcess).
    using Starter = std::function<bool(const QString &program, const QStringList &args)>;
    static void setStarter(Starter starter);

    explicit CSelvaneWidget(QWidget *parent = nullptr);
    ~CSelvaneWidget() override;

    bool isRunningStyle() const { return m_running; }
    QTabWidget *tabs() const { return m_tabs; }
    QToolButton *statusButton() const { return m_statusButton; }
    QLabel *runLabel() const { return m_runLabel; }
    CSelvaneDeviceSetWidget *deviceSet() const { return m_deviceSet; }
    CSelvaneDiskSetWidget *diskSet() const { return m_diskSet; }
    CSelvaneTimeSetWidget *timeSet() const { return m_timeSet; }

    static QString runText(int status);
    static QString recordText(int status);

signals:
    void setRecordText(QString text);
    void setRunText(QString text);
    void setRunStatusStyle(bool running);
    void setRecordStatus(int record, int run);

public slots:
    void onSetRunStatus();
    void onSetRunStatusStyle(bool running);
    void onSetWidgetEnableAndVisible(bool running);
    void onSetRecordStatus(int record, int run);

private:
    static int32_t pollRunStatus(void *page);
    void poll();
    void startSelvane();
    static QString configPath();
    QString statusButtonStyle(bool running) const;

    std::unique_ptr<Ui::CSelvaneWidget> ui;
    CMyThread *m_worker = nullptr;
    std::atomic<bool> m_stop{false};
    // A stop asked while Selvane was still starting may be overwritten by its
    // first status; the poll asks again until Selvane has gone.
    std::atomic<bool> m_stopPending{false};
    bool m_running = false;
    QTabWidget *m_tabs = nullptr;
    CSelvaneDeviceSetWidget *m_deviceSet = nullptr;
    CSelvaneDiskSetWidget *m_diskSet = nullptr;
    CSelvaneTimeSetWidget *m_timeSet = nullptr;
    CSelvaneVersionWidget *m_version = nullptr;
    QToolButton *m_statusButton = nullptr;
    QLabel *m_runLabel = nullptr;
    QLabel *m_recordLabel = nullptr;
};
