#pragma once

#include "CConfigPageBase.h"

#include <memory>

class QButtonGroup;
namespace Ui {
class CNetNTPConfig;
}

// The device's network time client (type 16, 216 bytes): on/off, a custom
// server or automatic selection (kept in the record's time-zone field, 13
// or 14), the server's address and port and the update interval.
class CNetNTPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 16;
    static constexpr int Length = 216;

    explicit CNetNTPConfig(QWidget *parent = nullptr);
    ~CNetNTPConfig() override;

public slots:
    void onstateChanged(int state);
    void on_radioButton_clicked(int id);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    std::unique_ptr<Ui::CNetNTPConfig> ui;
    char *m_pConfig = nullptr;
    QButtonGroup *m_group = nullptr;
};
