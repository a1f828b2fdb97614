#pragma once

#include "AlarmLinkSetInfo.h"
#include "CBoxDialog.h"
#include "HalvoClient.h"
#include "VideoTypes.h"

#include <QStringList>

#include <array>
#include <memory>

namespace Ui {
class CLinkProjectConfig;
}
class CAlarmLinkChannelSetWidget;
class CVToolBtnPanel;
class CVideoWnd;

// Edits the client's one alarm-link project: how many windows the alarm grid
// has and which video number each window shows. The project lives in the
// data root's config.ini, where the library reads the window count when alarm
// linking starts and sends the set of video numbers with each alarm push.
//
// The set keeps a place for every window up to the last bound one (an unbound
// window is an empty part), so reading it back gives each number to the
// window it was bound to.
class CLinkProjectConfig : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int MaxWindows = 64;

    explicit CLinkProjectConfig(QWidget *parent);
    ~CLinkProjectConfig() override;

    // A negative index starts a new project; any other loads the stored one.
    void loadProject(int nIndex);
    // True when one of the 64 window slots of a view or tour project is valid.
    static bool hasValidWindow(const Halvo_ProjectInfo *project);

    int projectIndex() const { return m_index; }
    int shownWindowCount() const { return m_shown; }
    QString videoNumber(int window) const;
    const AlarmLinkSetInfo &record() const { return m_info; }
    // The text the window of that index shows.
    QString windowText(int window) const;
    // The set text of the bound windows among the first count, as stored.
    static QString joinVideoNumbers(const QStringList &numbers, int count);

    Ui::CLinkProjectConfig *form() const { return m_ui.get(); }
    CVideoWnd *grid() const { return m_grid; }
    CVToolBtnPanel *toolPanel() const { return m_panel; }
    CAlarmLinkChannelSetWidget *sidePanel() const { return m_side; }

signals:
    void updateWndNum(QString vNum, int wNum);
    void projectEdited(AlarmLinkSetInfo info);

public slots:
    void setWndNum(int nwNum);
    void onUpdateVideoNum(QString strvNum, int nvNum);
    void onSave();
    void onBindChannel(long device, int channel, int stream, int source);
    void onUnBindWindow(int window);
    void onBindView(int view);
    void onVideoOpration(void *hWnd, Btn_Type_EX type);
    void onSetShowWndNum(int nwNum);
    void onBtnClose();

private:
    bool bindVideoNum(int window, const QString &number);
    bool bindChannelToWindow(int window, long device, int channel, int stream);
    void showWindowText(int window, const QString &text);
    QString boundText(int window) const;

    std::unique_ptr<Ui::CLinkProjectConfig> m_ui;
    CVideoWnd *m_grid = nullptr;
    CVToolBtnPanel *m_panel = nullptr;
    CAlarmLinkChannelSetWidget *m_side = nullptr;
    QStringList m_numbers;
    int m_shown = 4;
    int m_index = -1;
    AlarmLinkSetInfo m_info;
};
