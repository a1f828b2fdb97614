#pragma once

#include "CConfigPageBase.h"

#include <QModelIndex>

#include <memory>

class QStandardItemModel;
namespace Ui {
class CDiskConfig;
}

// The device's disks and their partitions, and the operations on one
// partition: set its type, format, recover, or divide its disk anew. The
// record (5224 bytes) holds up to 8 disks of up to 4 partitions each; an
// operation is a 32-byte request at its end, sent with the whole record.
// The answer comes back through the window's storage result: on success
// the page reads the disks again; a device that must restart is restarted
// only on the user's word.
class CDiskConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 36;
    static constexpr int Length = 5224;
    static constexpr int DiskRoom = 8;
    static constexpr int PartitionRoom = 4;
    static constexpr int DiskIndexRole = Qt::UserRole + 1;
    static constexpr int PartitionIndexRole = Qt::UserRole + 2;

    explicit CDiskConfig(QWidget *parent = nullptr);
    ~CDiskConfig() override;

    // "1023MB", "1.00GB": megabytes as the table shows them.
    static QString sizeText(int megabytes);
    // A record time (eight ints: date, unused, time, unused) as shown.
    static QString timeText(const ConfigRecord &time);

signals:
    void getConfigByRefush(int nType, char *pBuf, int nLen);

public slots:
    void onClickedTableViewDisk(const QModelIndex &index);
    void onClickedBtnReadWriteDisk();
    void onClickedBtnSnapshotDisk();
    void onClickedBtnReadOnlyDisk();
    void onClickedBtnRedundantDisk();
    void onClickedBtnFormatDisk();
    void onClickedBtnRecoverDisk();
    void onClickedBtnPartitionDisk();
    void onUpdateSaveOpertionStorageInfoResult(long lDeviceID, int nChannel, int nConfigType, int nResult);

protected:
    void readRecord(int nResult) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum Action
    {
        SetType = 0,
        Recover = 1,
        Partition = 2,
        Format = 3
    };
    bool hasSelection() const { return m_diskNo >= 0 && m_partition >= 0 && m_diskIndex >= 0; }
    void clearSelection() { m_diskNo = m_partition = m_diskIndex = -1; }
    ConfigRecord disk(int index) const;
    ConfigRecord partition(const ConfigRecord &disk, int index) const;
    // After the user's Yes, the request into the record and the save.
    void runOperation(const QString &question, int action, int newType);
    void writeRequest(int action, int newType, int recordSize, int pictureSize);

    std::unique_ptr<Ui::CDiskConfig> ui;
    QStandardItemModel *m_model = nullptr;
    char *m_pConfig = nullptr;
    int m_diskNo = -1;
    int m_partition = -1;
    int m_diskIndex = -1;
};
