#pragma once

#include "CLoadingWidget.h"
#include "ConfigRecord.h"

class QComboBox;
class QTabWidget;

// Base of every page that reads and writes one device configuration record
// (and of the function panel). The page owns one zeroed buffer at its
// record's size; every showing disables it and asks the configuration
// window for the record of the current target; the answer re-enables it and
// fills the form. A save is refused until a read of the record succeeded for
// the current device and channel, and while a read is outstanding, so a
// form never sends zeros or another device's record.
//
// A page overrides readRecord (buffer -> form) and writeRecord (form ->
// buffer, false when the form is not valid) and reaches its buffer only
// through record(). GUI thread only.
class CConfigPageBase : public CLoadingWidget
{
    Q_OBJECT
public:
    explicit CConfigPageBase(QWidget *parent = nullptr);
    ~CConfigPageBase() override;

    int configType() const { return m_type; }
    int configLength() const { return m_length; }
    const char *configBuffer() const { return m_buffer; }
    // The page's record; writes only in writeRecord.
    ConfigRecord record() const { return ConfigRecord(m_buffer, size_t(m_length)); }

    // Whether the last read of the current target succeeded, whether one is
    // outstanding, and so whether a save may go out.
    bool readSucceeded() const { return m_readOk; }
    bool readOutstanding() const { return m_outstanding; }
    bool saveAllowed() const { return m_readOk && !m_outstanding && m_buffer; }

    // Sets the 128 bytes of mask to 0, then ORs item i's user data (as a
    // byte) into mask[i] for at most 128 items; true when a byte is above 0.
    bool getCheckedMask(char *pMask, QComboBox *pCombo);

signals:
    void getConfig(int nType, char *pBuf, int nLen);
    void saveConfig(int nType, char *pBuf, int nLen);
    void returnToMainPanel();

public slots:
    // An answer of the window: accepted only for the page's type and the
    // current device and channel; then the form is filled and the page
    // enabled.
    virtual void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult);
    // Writes the form into the record and sends it, when a save is allowed.
    virtual void onSaveConfig();
    virtual void onNotifyUpdateResult(int nType, int nResult);
    virtual void onNotifySavedResult(int nType, int nResult);
    void onApply();
    void onOK();

protected:
    // Once, in the page's constructor: a zeroed buffer of nLen bytes.
    void initConfigBuffer(int nType, char **ppBuf, int nLen);
    // Fills the form from the record; nResult 1 after a good read, 0 after a
    // failed one (the record then holds what it held before).
    virtual void readRecord(int nResult);
    // Writes the form into the record; false refuses the save.
    virtual bool writeRecord();
    // Enables every direct child widget except cancel when on is true.
    void setChildWidgetsEnabled(bool on, QWidget *cancel = nullptr);
    // Whether an answer is for this page: its type and the current target.
    bool isOwnAnswer(int nType, long lDeviceID, int nChannel) const;
    // Asks the window again (as a showing does) without showing.
    void requestRecord();

    void showEvent(QShowEvent *event) override;

private:
    void connectToWindow();

    int m_type = 0;
    char *m_buffer = nullptr;
    int m_length = 0;
    bool m_readOk = false;
    bool m_outstanding = false;
};

// Writes nValue in network byte order and reads it back as a native int: the
// byte order of an IPv4 address as the device keeps it. Its own inverse.
int toNetworkByteOrder(int nValue);

// Gives a configuration section's tab widget a transparent frame and the
// skin's window colour behind its pages, as the pages without tabs show it;
// the pages' stack otherwise paints black.
void useWindowColourBehindTabs(QTabWidget *tabs);
