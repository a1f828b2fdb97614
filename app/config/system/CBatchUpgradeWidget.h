#pragma once

#include "CDropWidget.h"

#include <QList>

#include <functional>
#include <memory>

namespace Ui {
class CBatchUpgradeWidget;
}
class QCheckBox;
class QStandardItemModel;

// Upgrades the firmware of several devices from one file: the user ticks
// rows of the shared upgrade table (every device of the client) and the
// library upgrades them one after the other; each row shows its device's
// state, progress and result as the library reports them. Not a device
// configuration page: it needs no current device. GUI thread only.
class CBatchUpgradeWidget : public CDropWidget
{
    Q_OBJECT
public:
    static constexpr int ModelIndex = 11;
    static constexpr int MaxDevices = 1024;
    static constexpr int MaxPathLength = 256;
    static constexpr int ProgressColumn = 5;
    static constexpr int ResultColumn = 6;

    // The file chooser; tests answer it.
    struct Seams
    {
        std::function<QString(QWidget *parent)> chooseUpgradeFile;
    };
    static void setSeams(const Seams &seams);

    explicit CBatchUpgradeWidget(QWidget *parent = nullptr);
    ~CBatchUpgradeWidget() override;

    // The ids handed to the library by the last start, in row order.
    const QList<long> &lastRun() const { return m_lastRun; }

public slots:
    void onBtnUpgradeFileBroswe();
    void onBtnUpgrade();
    void onSelectAllChanged(int state);
    void onSelectAllIPCChanged(int state);
    void onSelectAllDVRChanged(int state);
    void onSelectAllNVRChanged(int state);
    void onUpdateDeviceBatchUpgradeProgress(long lDeviceID, long lHandle, int nKind, int nProgress, int nState,
                                            int nError);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Unticks the select boxes other than keep while the guard is down.
    void untickOthers(QObject *keep);
    void onTypeBoxChanged(QCheckBox *box, int state);

    std::unique_ptr<Ui::CBatchUpgradeWidget> ui;
    QStandardItemModel *m_model = nullptr;
    QList<long> m_lastRun;
    bool m_selectGuard = true;
};
