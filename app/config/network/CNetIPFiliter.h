#pragma once

#include "CConfigPageBase.h"

#include <QByteArray>

#include <memory>

class QStandardItemModel;

namespace Ui {
class CNetIPFiliter;
}

// The device's IP address filter (type 13, 516 bytes): on/off and two lists
// of up to 64 IPv4 addresses, the banned and the trusted ones. Add and
// Delete edit a working copy of the record, which a save sends whole with
// the switch; the table shows one list at a time, without gaps, and a list
// is written back compacted.
class CNetIPFiliter : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 13;
    static constexpr int Length = 516;
    static constexpr int ListRoom = 64;

    explicit CNetIPFiliter(QWidget *parent = nullptr);
    ~CNetIPFiliter() override;

public slots:
    void onCurrentChangedIndexRestrictType(int index);
    void onAddIPAddress();
    void onDeleteIPAddress();
    void onstateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    void showList(int kind);
    void appendRow(const QString &address);
    // List kind of the working copy from the table, slot by slot.
    void storeList(int kind);
    void setListControlsEnabled(bool on);

    std::unique_ptr<Ui::CNetIPFiliter> ui;
    char *m_pConfig = nullptr;
    QByteArray m_work;
    QStandardItemModel *m_model = nullptr;
};
