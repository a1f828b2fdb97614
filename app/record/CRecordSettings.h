/*
 * Declares the record settings page and the state it shares between the GUI thread and its worker.
 * A run is described by m_mode and m_form, which are filled before the worker starts, while
 * m_plans holds the plans that both the controls and the worker use. Signals carry the end of a
 * run back to the GUI thread.
 */
#pragma once

#include "CLoadingWidget.h"
#include "HalvoClient.h"

#include <QMap>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Ui {
class CRecordSettings;
}

class CMyThread;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;

// The local record settings page: the drives that receive the main program's
// recordings, the space kept free on them, the file length, what happens
// when they are full, and a daily schedule per live window or for all of
// them. Apply and Restore Default run on a worker; GUI thread otherwise.
class CRecordSettings : public CLoadingWidget
{
    Q_OBJECT
public:
    // Used both as item data in the window box and as key in m_plans. Being negative, it is
    // skipped when plans are sent.
    static constexpr int AllWindows = -1;
    // Windows have the keys 0 to 255 and are shown as 1 to 256.
    static constexpr int WindowCount = 256;

    explicit CRecordSettings(QWidget *parent = nullptr);
    ~CRecordSettings() override;

    QSpinBox *leaveSpaceBox() const { return m_sbLeaveSpace; }
    QSpinBox *packageTimeBox() const { return m_sbPackageTime; }
    QLabel *leaveSpaceRange() const { return m_leaveRange; }
    QLabel *packageTimeRange() const { return m_packageRange; }
    QRadioButton *stopButton() const { return m_rbStopRec; }
    QRadioButton *overwriteButton() const { return m_rbRecover; }
    QCheckBox *enableBox() const { return m_ckbEnable; }
    QTimeEdit *startEdit() const { return m_teStart; }
    QTimeEdit *endEdit() const { return m_teEnd; }
    QComboBox *windowBox() const { return m_window; }
    QToolButton *applyButton() const { return m_apply; }
    QToolButton *defaultButton() const { return m_default; }
    const QMap<QString, QCheckBox *> &driveBoxes() const { return m_drives; }
    // True from the start of Apply or Restore Default until the worker has ended.
    bool isSaving() const;

signals:
    void SaveSucess();
    // False locks the page at the start of a run; true is emitted by the worker at its end, also
    // after a failure.
    void enableAllWindows(bool enable);

public slots:
    void onUpdateDevices();
    void onCurrentWindow(int row);
    void onApply();
    void onCopy();
    void onPaste();
    void onCopyAll();
    void onDefault();
    void onAddWeek();
    void onCheckEveryDay(int state);
    void onSaveSucess();
    void onEnableAllWindow(bool enable);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A copy of the controls taken on the GUI thread, so that the worker needs no widget to read
    // its input. Times are seconds since midnight, leaveSpace is in MB and packageTime in minutes.
    struct Form
    {
        int begin = 0;
        int end = 0;
        bool enable = false;
        bool everyDay = true;
        bool days[7] = {true, true, true, true, true, true, true}; // Monday first
        bool overwrite = false;
        int leaveSpace = 0;
        int packageTime = 0;
        QStringList disks;
    };
    static Halvo_SelvaneInfo defaultPlan(int window);
    Halvo_SelvaneInfo &cached(int key);
    void readLimits();
    void buildDrives();
    void loadStorage();
    void fillWindows();
    static int32_t workerMain(void *page);
    void apply();
    void restore();

    // Ui::CRecordSettings is only declared here, so the destructor must be defined in the source
    // file, where the type is complete.
    std::unique_ptr<Ui::CRecordSettings> ui;
    CMyThread *m_worker = nullptr;
    std::atomic<int> m_mode{0}; // 0 apply, 1 restore
    std::atomic<bool> m_ok{false};
    Form m_form;
    // Keyed by window, or by AllWindows; entries appear on first use through cached().
    QMap<int, Halvo_SelvaneInfo> m_plans;
    QMap<QString, QCheckBox *> m_drives;
    // The key of the plan on display, not the row in the box: row 0 is key -1.
    int m_current = 0;
    // m_clipboard means nothing until this is true.
    bool m_copied = false;
    Halvo_SelvaneInfo m_clipboard{};
    int m_minLeave = 5000;
    int m_maxLeave = 5000000;
    int m_minPackage = 5;
    int m_maxPackage = 120;

    QGridLayout *m_driveGrid = nullptr;
    QSpinBox *m_sbLeaveSpace = nullptr;
    QSpinBox *m_sbPackageTime = nullptr;
    QLabel *m_leaveRange = nullptr;
    QLabel *m_packageRange = nullptr;
    QRadioButton *m_rbStopRec = nullptr;
    QRadioButton *m_rbRecover = nullptr;
    QCheckBox *m_everyDay = nullptr;
    QWidget *m_weekPanel = nullptr;
    // Monday first, like Form::days.
    QCheckBox *m_weekDays[7] = {};
    QCheckBox *m_ckbEnable = nullptr;
    QTimeEdit *m_teStart = nullptr;
    QTimeEdit *m_teEnd = nullptr;
    QComboBox *m_window = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_default = nullptr;
};
