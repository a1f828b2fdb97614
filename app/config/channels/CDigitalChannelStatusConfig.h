#pragma once

#include "CConfigPageBase.h"

#include <memory>

class QStandardItemModel;
namespace Ui {
class CDigitalChannelStatusConfig;
}

// Read-only list of a recorder's digital channels: name, the highest and the
// current resolution of the remote device, and the connection state. The
// page never writes its record back (its save buttons are hidden).
class CDigitalChannelStatusConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 70;
    static constexpr int Length = 13696;
    static constexpr int Entries = 64;
    static constexpr int EntrySize = 214;

    explicit CDigitalChannelStatusConfig(QWidget *parent = nullptr);
    ~CDigitalChannelStatusConfig() override;

    QStandardItemModel *model() const { return m_model; }

    // The text shown for a device's connection state keyword; any other text
    // unchanged.
    static QString stateText(const QString &state);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;

private:
    std::unique_ptr<Ui::CDigitalChannelStatusConfig> ui;
    QStandardItemModel *m_model = nullptr;
    char *m_pConfig = nullptr;
};
