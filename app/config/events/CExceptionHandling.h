#pragma once

#include "CConfigPageBase.h"

class QCheckBox;
namespace Ui {
class CExceptionHandling;
}

// The device's own exception events (configuration type 46, 12848 bytes):
// for each kind the device supports (a missing storage device, low storage
// space, a storage failure, an IP address conflict, a network disconnection)
// whether and how the device reacts. One kind is shown at a time; the edits
// of a kind are kept in the record when another kind is chosen, so a save
// sends every kind as the user left it.
class CExceptionHandling : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 46;
    static constexpr int Size = 12848;
    static constexpr size_t LowerLimit = 5152, AutoReboot = 5136;
    static constexpr int RecordRoom = 128;
    // Offered by the device's ability record.
    static constexpr int AutoRebootAbility = 165;

    explicit CExceptionHandling(QWidget *parent = nullptr);
    ~CExceptionHandling() override;

    // The kind shown, or -1.
    int shownKind() const { return m_shownKind; }

public slots:
    void onEventSelected(int index);
    void onSelectRecordChannel(int index);
    void onEnableChannelRecord(int state);
    void onEnableFunction(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    struct Flag
    {
        QCheckBox *box;
        size_t offset;
    };
    // The one-byte switches of a kind, in the order they are loaded.
    QList<Flag> flagsOf(int kind) const;
    bool recordChannelsOffered() const;
    void loadKind(int kind);
    // The form into the record for the kind shown.
    void storeKind(int kind);
    QString channelText(int index, bool on) const;

    Ui::CExceptionHandling *m_ui;
    char *m_config = nullptr;
    int m_shownKind = -1;
};
