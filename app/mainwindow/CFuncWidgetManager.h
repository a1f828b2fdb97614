#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

class CTorvinMainWidget;
class QAction;
class QMenu;
class QWidget;

// The owner of the function pages: makes a page on its first request and
// hands out the same one afterwards, answers the right a page needs, tracks
// the four live-view pages, keeps the windows made from dragged-out tabs and
// owns the tray icon with its menu. GUI thread only.
class CFuncWidgetManager : public QObject
{
    Q_OBJECT
public:
    using PageMaker = std::function<QWidget *()>;

    static CFuncWidgetManager *Instance();
    static void UnInstance();

    // Pages exist only once their library registers a maker for their id;
    // the main window offers only functions whose page can be made.
    static void registerPage(int id, PageMaker maker);
    static void unregisterPage(int id);
    static bool hasPage(int id);

    // The network search (time-out in ms, IPv6 flag), registered by the
    // library that owns the search thread; without one nothing starts and
    // the answer is 0.
    using SearchStarter = std::function<int(int timeoutMs, int ipv6)>;
    static void setSearchStarter(SearchStarter starter);
    static int startSearchDevice(int timeoutMs, int ipv6);

    // The snapshot dialog, which the live view owns: fills it with the
    // snapshot and runs it; the dialog's result (1 Save), or a negative
    // value when the picture cannot be loaded.
    using CaptureDialog = std::function<int(long device, int channel, int third, const QString &path)>;
    static void setCaptureDialog(CaptureDialog dialog);

    QWidget *getFuncWidget(int id);
    bool hasFuncPower(int id) const;
    // The right a page needs, or -1 for none.
    static int requiredRight(int id);

    int allocLivePage(int type);
    void releaseLivePage(int id);
    void setLivePageOpen(int index, bool open);
    bool isLivePageOpen(int index) const;

    bool addDetachedWidget(CTorvinMainWidget *window);
    bool closeDetachedWidgets();
    QList<CTorvinMainWidget *> detachedWidgets() const { return m_detached; }

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *trayMenu() const { return m_menu; }
    QAction *hideAlarmTipAction() const { return m_hideAlarmTip; }

signals:
    void setAlarmTipWidget();
    void closeAllWidget();
    void activated(QSystemTrayIcon::ActivationReason reason);

public slots:
    // A finished snapshot: shown, and its file deleted unless it is saved.
    void onPictureCaptured(long device, int channel, int third, const QString &path);
    void onSetActionText(const QString &text);

private:
    CFuncWidgetManager();
    ~CFuncWidgetManager() override;

    QList<CTorvinMainWidget *> m_detached;
    QMap<int, QPointer<QWidget>> m_pages;
    bool m_liveOpen[4] = {false, false, false, false};
    QAction *m_hideAlarmTip = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_menu = nullptr;
};
