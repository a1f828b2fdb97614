#pragma once

#include <QByteArray>
#include <QWidget>

class CEncodeMediaConfig;
class CEncodeSnapShotConfig;
class QTabWidget;

// The "Encode Config" function: the media page under the tab "Media", the
// snapshot page as a hidden child without a tab, and Apply, OK and Cancel
// for the current tab's page. It relays the media page's bit-rate queries
// to the configuration window and the answers back, and the snapshot page's
// saves.
class CEncodeConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CEncodeConfig(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    CEncodeMediaConfig *mediaPage() const { return m_media; }
    CEncodeSnapShotConfig *snapshotPage() const { return m_snapshot; }

signals:
    void saveConfig(int nType, char *pBuf, int nLen);
    void returnToMainPanel();
    void updateEncodeBitRateValue(int nStream, QByteArray values, int nPreset);
    void updateQualifiedRate(int nStream, QByteArray values);
    void getCodeStearmValue(char *pEncode, int nChannel, int nStream, int *pBlock);
    void getCodeStreamValueByFrameChanged(char *pEncode, int nChannel, char *pFormat, int nStream, int *pBlock);

public slots:
    void onApply();
    void onOk();
    void onConcel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *m_tabs = nullptr;
    CEncodeMediaConfig *m_media = nullptr;
    CEncodeSnapShotConfig *m_snapshot = nullptr;
};
