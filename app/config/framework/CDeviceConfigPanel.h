#pragma once

#include "CConfigPageBase.h"
#include "ConfigPanelRules.h"

#include <QIcon>
#include <QList>
#include <QMap>
#include <QSet>

class CButtonPanel;

// The first widget of the configuration window: the functions the bound
// device or channel offers, in four groups. A configuration page of type 0
// (the 204-byte ability record), and the owner of the program-wide
// configuration target. GUI thread.
class CDeviceConfigPanel : public CConfigPageBase
{
    Q_OBJECT
public:
    struct Function
    {
        int group;
        int id;
        const char *key;
        const char *icon;    // the image name under the skin's buttons folder
        const char *caption; // translated in the window's context
        const char *hint;
    };
    // The 27 functions in the order the window appends them.
    static const QList<Function> &functions();

    explicit CDeviceConfigPanel(QWidget *parent = nullptr);
    ~CDeviceConfigPanel() override;

    int appendFunction(int nGroup, const QString &caption, const QString &hint, QIcon icon, int nFunctionID,
                       QString key);
    void setFunctionHidden(int nGroup, int nFunctionID, bool bHidden);
    // The functions whose page the window holds; the others stay hidden.
    void setAvailableFunctions(const QList<int> &ids);

    CButtonPanel *group(int nGroup) const;
    long boundDevice() const { return m_lBoundDeviceID; }
    // Whether the function's button is shown (not hidden) now.
    bool isFunctionShown(int nFunctionID) const;

signals:
    void functionSelected(int nFunctionID);

public slots:
    void onBindDeviceChannel(long lDeviceID, int nChannel);
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onUpdateDeviceUpgradeProgress(long lDeviceID, long lHandle, int nKind, int nProgress, int nState, int nError);

private:
    void setGroupsEnabled(bool on);
    void apply(const QMap<int, bool> &shown);
    int groupOf(int nFunctionID) const;
    // The rules' view of the target and the ability record.
    ConfigPanelRules::Input rulesInput(int online) const;

    CButtonPanel *m_generalGroup = nullptr;
    CButtonPanel *m_alarmGroup = nullptr;
    CButtonPanel *m_storageGroup = nullptr;
    CButtonPanel *m_toolGroup = nullptr;
    long m_lBoundDeviceID = 0;
    char *m_ability = nullptr;
    QSet<int> m_available;
    QMap<int, bool> m_shown;
};
