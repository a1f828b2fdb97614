#pragma once

#include "CConfigPageBase.h"

#include <memory>
#include <vector>

class QLineEdit;

namespace Ui {
class CNetPhoneMultiMediaMsgConfig;
}

// Alarm reports by multimedia message (type 27, 140 bytes): on/off, three
// numbers, and the gateway and the message centre, each a domain and a
// port. A text that fills its field is stored without a NUL.
class CNetPhoneMultiMediaMsgConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 27;
    static constexpr int Length = 140;

    explicit CNetPhoneMultiMediaMsgConfig(QWidget *parent = nullptr);
    ~CNetPhoneMultiMediaMsgConfig() override;

public slots:
    void onStateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    struct TextField
    {
        QLineEdit *edit;
        size_t offset;
        size_t width;
    };
    std::vector<TextField> texts() const;

    std::unique_ptr<Ui::CNetPhoneMultiMediaMsgConfig> ui;
    char *m_pConfig = nullptr;
};
