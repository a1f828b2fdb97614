#pragma once

#include "CTorvinMainBackWidget.h"
#include "sTabInfo.h"

#include "HalvoClient.h"

#include <QMap>
#include <QSystemTrayIcon>

#include <functional>

class CBottomWidget;
class CHomeWidget;
class CMainTabBar;
class QStackedLayout;

// The program's top-level window: the tab bar as title bar, the pages of the
// open functions in a stack, the home page first. Kind 0 is the primary
// window made at start-up, kind 1 a window made from a dragged-out tab.
class CTorvinMainWidget : public CTorvinMainBackWidget
{
    Q_OBJECT
public:
    // Where the "Logout" entry of a confirmed close goes (the log database
    // unless a test replaces it).
    using LogSink = std::function<void(const Halvo_LogInfo &)>;
    static void setLogSink(LogSink sink);

    explicit CTorvinMainWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = {}, int kind = 0);
    ~CTorvinMainWidget() override;

    int addFunction(int id, const QString &tabName, const QIcon &icon, bool addTabNow, bool bClose);
    int addFunctionPage(QWidget *page, const QString &tabName, const QIcon &icon, bool addTabNow, bool bClose, int id);
    int windowKind() const { return m_kind; }
    void showByWindowState(int state);

    CMainTabBar *tabBar() const { return m_tabBar; }
    CHomeWidget *homeWidget() const { return m_home; }
    QStackedLayout *pageStack() const { return m_stack; }
    bool hasFunction(int id) const { return m_functions.contains(id); }
    QWidget *currentPage() const;
    // The close prompt: 0 no question (detached), 1 stay, 2 close.
    int queryClose();

public slots:
    void onSelectedFuction(int id);
    void onCommand(int command);
    void onDropWidget(sTabInfo info, int type);
    void onWidgetRemoved(int index);
    void OnSystemTrayClicked(QSystemTrayIcon::ActivationReason reason);
    void onConfig(long device);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void registerFunctions();
    // The index in the page stack of page, or -1.
    int stackIndexOf(QWidget *page) const;

    CMainTabBar *m_tabBar;
    QStackedLayout *m_stack;
    QMap<int, sTabInfo> m_functions;
    QMap<int, int> m_stackMap;
    CBottomWidget *m_bottom;
    CHomeWidget *m_home;
    int m_kind;
};
