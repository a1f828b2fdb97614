#pragma once

#include "CConfigPageBase.h"

#include <memory>

class QButtonGroup;
class QStandardItemModel;
namespace Ui {
class CSnapScheduleConfig;
}

// When a channel takes snapshots for upload and where they go (e-mail, FTP,
// the device's picture storage): by interval, at up to 256 times of day, or
// off. The record (591112 bytes) holds one 9236-byte block per channel
// (0 to 63) and the device-wide "Breviary" switch at 591104; the page
// edits the current channel's block only.
class CSnapScheduleConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 252;
    static constexpr int Length = 591112;
    static constexpr int Channels = 64;
    static constexpr int BlockSize = 9236;
    static constexpr int PointRoom = 256;

    explicit CSnapScheduleConfig(QWidget *parent = nullptr);
    ~CSnapScheduleConfig() override;

public slots:
    void onGroupButtonClicked(int id);
    void onIntervalEmailStateChanged(int state);
    void onIntervalFtpStateChanged(int state);
    void onIntervalStorageStateChanged(int state);
    void onAddClicked();
    void onDeleteClicked();

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    // The current channel's block; invalid for a channel outside the record.
    ConfigRecord block() const;
    void sortAndRenumber();
    void appendPoint(const QString &time, bool email, bool ftp, bool storage);

    std::unique_ptr<Ui::CSnapScheduleConfig> ui;
    QStandardItemModel *m_model = nullptr;
    QButtonGroup *m_group = nullptr;
    char *m_pConfig = nullptr;
    int m_mode = 2;
};
