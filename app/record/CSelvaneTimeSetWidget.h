#pragma once

#include "HalvoClient.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class CSelvaneTimeSetWidget;
}
class CCheckCombox;
class CMyThread;
class CSelvanePeriodWidget;
class CSelvaneTimWeekDayWidget;
class QComboBox;
class QToolButton;

// The plan's "Time Set" tab: the week plan of each planned channel, edited a
// day at a time, saved or reset to the default plan on a worker, and copied
// to chosen channels. GUI thread only, except the worker's writes.
class CSelvaneTimeSetWidget : public QWidget
{
    Q_OBJECT
public:
    // Runs the day dialog in place of its modal loop (tests); null: exec().
    using DialogHook = std::function<int(CSelvanePeriodWidget &)>;
    static void setDialogHook(DialogHook hook);

    explicit CSelvaneTimeSetWidget(QWidget *parent = nullptr);
    ~CSelvaneTimeSetWidget() override;

    QComboBox *channelBox() const { return m_channels; }
    CCheckCombox *copyBox() const { return m_copy; }
    CSelvaneTimWeekDayWidget *dayBar(int day) const { return m_bars.value(day); }
    QToolButton *editButton(int day) const { return m_edit.value(day); }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *defaultButton() const { return m_default; }
    const Halvo_SelvaneTimeInfo &editedPlan() const { return m_edited; }
    const Halvo_SelvaneTimeInfo &referencePlan() const { return m_reference; }
    bool isSaving() const;
    static bool differs(const Halvo_SelvaneTimeInfo &a, const Halvo_SelvaneTimeInfo &b);

signals:
    void SaveSucess();
    void enableAllWindows(bool enable);

public slots:
    void onPeriodSetSignalMapper(int day);
    void onRecordChannelChanged(int index);
    void onBtnDefault();
    void onBtnSave();
    void onSaveSucess();
    void onEnableAllWindow(bool enable);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What one save works on, copied when it starts: a save started from the
    // change prompt must not see the channel loaded meanwhile.
    struct Job
    {
        int mode = 0; // 0 save, 1 default
        bool fromPrompt = false;
        Halvo_SelvaneTimeInfo plan{};
        QList<QPair<int, int>> targets;
    };
    void startSave(int mode, bool fromPrompt);
    static int32_t workerMain(void *editor);
    void runJob();
    void showPlan(const Halvo_SelvaneTimeInfo &plan);
    void resetSelection();

    std::unique_ptr<Ui::CSelvaneTimeSetWidget> ui;
    CMyThread *m_worker = nullptr;
    Job m_job;
    std::atomic<bool> m_jobOk{false};
    QComboBox *m_channels = nullptr;
    CCheckCombox *m_copy = nullptr;
    QList<CSelvaneTimWeekDayWidget *> m_bars;
    QList<QToolButton *> m_edit;
    QToolButton *m_save = nullptr;
    QToolButton *m_default = nullptr;
    Halvo_SelvaneTimeInfo m_reference{};
    Halvo_SelvaneTimeInfo m_edited{};
    std::vector<Halvo_SelvaneDeviceInfo> m_entries;
    int m_entryCount = 0;
    int m_selected = -1;
    bool m_listReady = false;
};
