#pragma once

#include <QMenu>

class QAction;

// The tray icon's context menu: "Set" opens the settings dialog, "Exit" ends
// the program. GUI thread only.
class CTrayMenu : public QMenu
{
    Q_OBJECT

public:
    explicit CTrayMenu(QWidget *parent = nullptr);

    QAction *setAction() const { return m_set; }
    QAction *exitAction() const { return m_exit; }

signals:
    void appQuit();
    void appShow();
    // Kept for callers that connect to it; nothing emits it.
    void appInfo();

private:
    QAction *m_exit;
    QAction *m_set;
};
