#pragma once

#include "CTitleBar.h"
#include "sTabInfo.h"

#include <QList>
#include <QMap>

class CMainTab;
class QButtonGroup;
class QHBoxLayout;
class QMimeData;
class QToolButton;

// The 80-pixel band at the top of a main window: its title bar and the row
// of function tabs (home first). Tabs that do not fit are hidden and offered
// in a menu; a closable tab can be dragged out or onto another window's bar.
class CMainTabBar : public CTitleBar
{
    Q_OBJECT
public:
    explicit CMainTabBar(QWidget *parent);

    int addTab(const QString &tabName, const QIcon &icon = QIcon(), bool bClose = false, QWidget *grabWidget = nullptr,
               int id = -1);
    void removeTab(int id, bool release);
    bool selectTab(int id);
    bool hasTab(int id) const { return m_tabs.contains(id); }
    void setMaximized(bool maximized);
    bool isMaximized() const { return m_maximized; }
    void closeFunctions(int choice);

    CMainTab *tab(int id) const { return m_tabs.value(id); }
    QList<int> visibleTabIds() const;
    QList<int> hiddenTabIds() const;
    int currentId() const;
    QToolButton *hiddenTabsButton() const { return m_hiddenButton; }
    QToolButton *updateButton() const { return m_updateButton; }
    // An empty place of the given size in the bar, between the tabs and the
    // window's buttons, that no tab or control ever takes: the desktop alarm
    // tip sits over it. Made on the first call.
    QWidget *reserveRoom(QSize size);
    // The tab-bar part of a drop: whether a drag from source with data would
    // be taken as a tab of another bar.
    bool takesDrop(QObject *source, const QMimeData *data) const;
    // Hands the open live-view pages to the shared state before they close.
    static void noteOpenLivePages();

signals:
    void selectedFunction(int id);
    void tabIsEmpty();
    void dropWidget(sTabInfo info, int type);

public slots:
    void setCurrentIndex(int id);
    void onClosed(QToolButton *button);
    void onShowHidenTab();
    void onSkin();
    void onSelectSkin(const QString &name);
    void onUpdate();
    void onAbout();
    void onHelp();
    void onMinimal() override;
    void onMaxNormal(bool checked) override;
    void onClose() override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int limit() const { return width() - m_reservedWidth; }
    void showTabRow(CMainTab *tab);
    void refreshHiddenButton();

    QButtonGroup *m_group;
    QHBoxLayout *m_layout;
    QMap<int, CMainTab *> m_tabs;
    QList<CMainTab *> m_visible;
    QList<CMainTab *> m_hidden;
    int m_usedWidth = 0;
    int m_reservedWidth = 0;
    int m_nextId = 0;
    int m_tabWidth = 100;
    QToolButton *m_hiddenButton;
    QToolButton *m_updateButton;
    QToolButton *m_skinButton;
    QToolButton *m_aboutButton = nullptr;
    QWidget *m_room = nullptr;
};
