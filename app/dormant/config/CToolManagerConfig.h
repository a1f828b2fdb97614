/*
 * Declares the widget that holds the maintenance pages and stands between them and its owner. The
 * owner emits the update signals to hand in device answers, and listens to the return and upgrade
 * signals to learn what the pages want.
 */
#pragma once

#include <QWidget>

class COtherToolFunctionConfig;
class CResumeDefaultConfig;
class CUserManagerConfig;
class QTabWidget;

// The restore-defaults, device users and maintenance pages under one set of
// Apply, OK and Cancel buttons. Each page still reads and writes its own
// record.
class CToolManagerConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CToolManagerConfig(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    CResumeDefaultConfig *resumeDefaultPage() const { return m_resume; }
    CUserManagerConfig *userManagerPage() const { return m_users; }
    COtherToolFunctionConfig *otherFunctionPage() const { return m_other; }

signals:
    // Emitted after OK has applied, on Cancel, and when the other-function page asks for it.
    void returnToMainPanel();
    void getConfig(int nType, char *pBuf, int nLen);
    void saveConfig(int nType, char *pBuf, int nLen);
    long getCurrentDeviceID(long &lDeviceID);
    // Emitted from outside; the constructor connects it to the users page.
    void updateUserManagerResult(long lDeviceID, int nChannel, int nType, int nResult);
    void updateUserManagerInfo(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void updateDeviceExportConfig(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void updateDeviceImportConfigResult(long lDeviceID, int nChannel, int nType, int nResult);
    // Passed on unchanged from the other-function page.
    void startUpgrade(char *pData, int nLen, int nKind);

public slots:
    void onOk();
    void onApply();
    void onCancel();
    void onTabChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Qt's parent ownership deletes the tabs and pages, so no destructor is needed.
    QTabWidget *m_tabs;
    CResumeDefaultConfig *m_resume;
    CUserManagerConfig *m_users;
    COtherToolFunctionConfig *m_other;
};
