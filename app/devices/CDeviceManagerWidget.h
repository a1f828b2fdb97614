#pragma once

#include "CDropWidget.h"
#include "HalvoClient.h"
#include "ui_DeviceManagerWidget.h"

#include <QAbstractItemDelegate>
#include <QByteArray>
#include <QDateTime>
#include <QModelIndex>

#include <functional>

class CAddGroupDlg;
class CChoiceGroupdlg;
class CDeviceEditDlg;
class CItemCBGroupDelegate;
class CItemDeviceNameDelegate;
class CItemModifyIPDelegate;
class CItemOperationWidget;
class CModifyDeviceIP;
class CShowDimenCode;
class CSearchDeviceThread;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QStandardItem;
class QStandardItemModel;
class QToolButton;

// The device manager page (function 6): the network search of the local
// network above, the client's device list below, with the per-row actions,
// the device groups and the backup and import of the device list. GUI thread
// only; library calls go through the facade, the tables show the models of
// the model manager.
class CDeviceManagerWidget : public CDropWidget, public Ui::DeviceManagerWidget
{
    Q_OBJECT
public:
    // What the page asks of the desktop; tests answer without blocking.
    struct Hooks
    {
        // Save and open file choosers: (caption, start name, filter) → path,
        // empty when cancelled.
        std::function<QString(const QString &, const QString &, const QString &)> saveFileName;
        std::function<QString(const QString &, const QString &, const QString &)> openFileName;
        std::function<void(const QString &)> toast;
        // Runs a modal dialog of the page and answers its result.
        std::function<int(QDialog &)> runDialog;
        // The device's status block (StatusBlockSize bytes), empty when the
        // device has none.
        std::function<QByteArray(const Halvo_DeviceInfo &)> statusBlock;
        std::function<QDateTime()> now;
    };
    static void setHooks(const Hooks &hooks);
    static void resetHooks();

    static constexpr int StatusBlockSize = HALVO_DEVICE_STATUS_BLOCK_SIZE;
    static constexpr int DiskCount = 8;
    static constexpr int RecordChannels = 64;

    explicit CDeviceManagerWidget(QWidget *parent = nullptr);
    ~CDeviceManagerWidget() override;

    QCheckBox *searchSelectAll() const { return m_searchSelectAll; }
    QCheckBox *deviceSelectAll() const { return m_deviceSelectAll; }
    QButtonGroup *editButtons() const { return m_editGroup; }
    QButtonGroup *modifyIpButtons() const { return m_modifyIpGroup; }
    QButtonGroup *dimenCodeButtons() const { return m_dimenCodeGroup; }
    QButtonGroup *refreshButtons() const { return m_refreshGroup; }
    QButtonGroup *diskButtons() const { return m_diskGroup; }
    QButtonGroup *recordButtons() const { return m_recordGroup; }
    long chosenGroup() const { return m_chosenGroup; }
    CDeviceEditDlg *editDialog() const { return m_editDialog; }
    CShowDimenCode *dimenCodeDialog() const { return m_dimenCodeDialog; }
    CModifyDeviceIP *modifyIpDialog() const { return m_modifyIpDialog; }
    CChoiceGroupdlg *choiceGroupDialog() const { return m_choiceGroupDialog; }
    CItemDeviceNameDelegate *nameDelegate() const { return m_nameDelegate; }
    CItemCBGroupDelegate *groupDelegate() const { return m_groupDelegate; }
    CItemModifyIPDelegate *ipDelegate() const { return m_ipDelegate; }
    // The search list's group column: 5 when a vendor besides the maker's
    // own is supported, else 4.
    static int searchGroupColumn();
    static QString defaultBackupName(const QDateTime &now);

public slots:
    void onSearchDevice();
    void onAddSearchedDevice();
    void onAddManual();
    void onRemoveDevice();
    void onDeviceInfo(int device);
    void onModifyIP(int device);
    void onDeviceRowAdded(const QModelIndex &parent, int first, int last);
    void onSelectAllSearchDevices(int state);
    void onSelectAllExistDevices(int state);
    void onIPSaved(int row, const QString &address, int port, const QString &mask, const QString &gateway);
    void onCloseEditDeviceName(QWidget *editor, QAbstractItemDelegate::EndEditHint hint);
    void onEnableAutoModDeviceIP(int state);
    void onEnableSearchShowAddedDevices(int state);
    void onAddGroup();
    void onClickedExistingDevicesTable(const QModelIndex &index);
    void onClickedsearchedDevicesTable(const QModelIndex &index);
    void onSearchDeviceEnded();
    void onIPV6Search();
    void onRemoveDeviceGroupBtn(long device);
    void onShowDimenCode(int device);
    void onRefreshDeviceStatusInfo(int device);
    void onUpdateOemDeviceStatusInfo(long device);
    void onUpdataGroupInfo(long group);
    void onUpdateAllDevicesNum();
    void onBackupDevice();
    void onImportDevice();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static Hooks &hooks();
    static void centreDialog(QWidget *dialog);
    static bool hasCheckedRow(const QStandardItemModel *model);
    static void setAllChecked(QStandardItemModel *model, int state);
    // Runs act on each checked row from the top; a row that act takes out of
    // the model is not skipped past, one that stays is not visited twice.
    static void walkCheckedRows(QStandardItemModel *model, const std::function<void(QStandardItem *, int)> &act);
    QString saveFileName(const QString &caption, const QString &startName, const QString &filter) const;
    QString openFileName(const QString &caption, const QString &filter) const;
    void setupTable(QTableView *table, QAbstractItemModel *model);
    void setupSearchTable();
    void setupDeviceTable();
    QCheckBox *makeSelectAll(QTableView *table, int leftMargin, bool moveCell);
    void buildRowWidgets(int row, bool atConstruction);
    QToolButton *makeButton(const char *objectName, const char *icon, const QString &tip, int size, int iconSize);
    QWidget *makeStatusCell(QButtonGroup *group, int device, const char *objectName, const char *icon,
                            const QString &tip);
    void focusStep(int device);
    void restoreName(int device, const QString &name);
    bool chooseGroup();
    bool isCloudAccount() const;
    QString userSettingsPath() const;
    void toast(const QString &text) const;
    int runDialog(QDialog &dialog) const;
    QStandardItemModel *deviceModel() const;
    QStandardItemModel *searchModel() const;

    QButtonGroup *m_editGroup;
    QButtonGroup *m_modifyIpGroup;
    QButtonGroup *m_dimenCodeGroup;
    QButtonGroup *m_refreshGroup;
    QButtonGroup *m_diskGroup;
    QButtonGroup *m_recordGroup;
    QCheckBox *m_searchSelectAll = nullptr;
    QCheckBox *m_deviceSelectAll = nullptr;
    CItemDeviceNameDelegate *m_nameDelegate = nullptr;
    CItemCBGroupDelegate *m_groupDelegate = nullptr;
    CItemModifyIPDelegate *m_ipDelegate = nullptr;
    CChoiceGroupdlg *m_choiceGroupDialog = nullptr;
    CDeviceEditDlg *m_editDialog = nullptr;
    CShowDimenCode *m_dimenCodeDialog = nullptr;
    CModifyDeviceIP *m_modifyIpDialog = nullptr;
    long m_chosenGroup = 0;
};
