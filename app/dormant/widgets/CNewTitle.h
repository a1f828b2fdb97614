#pragma once

#include "CTitleBar.h"

#include <QPoint>

class CMainTab;
class CMainTabBar;
class QButtonGroup;
class QHBoxLayout;
class QToolButton;

// A title bar for a main window: the skinned title bar's system buttons plus
// a skin button and an "About" button, with the main tab bar embedded
// (hidden). Closing notes which live-view pages are open before the window
// closes.
class CNewTitle : public CTitleBar
{
    Q_OBJECT
public:
    explicit CNewTitle(QWidget *parent);

    QToolButton *skinButton() const { return m_skin; }
    QToolButton *aboutButton() const { return m_about; }
    CMainTabBar *embeddedTabBar() const { return m_tabBar; }
    QButtonGroup *buttonGroup() const { return m_group; }

public slots:
    void onClose() override;
    void onMaxNormal(bool checked) override;
    void onMaxNormal() { onMaxNormal(false); }
    void onMinimal() override;
    void onAbout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QPoint m_dragStart;
    CMainTabBar *m_tabBar;
    CMainTab *m_tab;
    QButtonGroup *m_group;
    QToolButton *m_skin;
    QToolButton *m_about = nullptr;
};
