#pragma once

#include "HalvoClient.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

// One program's version as version.txt describes it.
struct VersionRecord
{
    QString appName;
    QString version;
    int versionNumbers[5] = {0, 0, 0, 0, 0};
    QDateTime releaseDate;
    QString email;
    QString homepage;
    QString downloadPath;
    QString techSupport;
    QString whatsNew;
    bool updatable = false;
};

// The installation's version information and the periodic update check. A
// singleton created on first use that lives until the process ends; its
// thread asks the update service about every ten minutes. Records are
// written at creation and by the check; the GUI thread reads them.
class CAppVersionInfo : public QThread
{
    Q_OBJECT
public:
    // The library's update check (answer above 0: an update is offered) and
    // how a detached program is started; tests replace them.
    using UpdateCheck = std::function<int(Halvo_UpdateInfo *)>;
    using Starter = std::function<bool(const QString &program, const QStringList &args)>;

    static CAppVersionInfo *Instance();
    static void setUpdateCheck(UpdateCheck check);
    static void setStarter(Starter starter);

    // A stand-alone object that reads versionFile and runs no thread (tests).
    explicit CAppVersionInfo(const QString &versionFile, bool startThread = false);
    ~CAppVersionInfo() override;

    const VersionRecord &getVersionInfo() const { return m_main; }
    const VersionRecord &getSelvaneVersionInfo() const { return m_selvane; }
    const VersionRecord &offeredVersionInfo() const { return m_offered; }
    bool hasVersionFile() const { return m_hasVersionFile; }
    bool isChecking() const { return m_running.load(); }

    // One update check now; true when an update is offered.
    bool checkUpdate();
    bool startUpdate();

    // The five numbers of a version text ("V3.1.2.7.9"); zeros with fewer
    // than five parts.
    static void parseVersionNumbers(const QString &text, int (&numbers)[5]);

signals:
    void appUpdated(bool available);

protected:
    void run() override;

private:
    void readFile(const QString &path);
    // Whether an offered download may be handed to the update program.
    bool downloadAcceptable() const;

    VersionRecord m_main;
    VersionRecord m_offered;
    VersionRecord m_selvane;
    bool m_hasVersionFile = false;
    std::atomic<bool> m_updateAvailable{false};
    std::atomic<bool> m_running{false};
};
