#pragma once

#include "CDropWidget.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

class QLineEdit;
namespace Ui {
class CBackupWidget;
}

// The backup page: copies the logged-in user's backup set into a chosen
// folder, and restores one by starting the restore program and ending the
// client once it runs; converts a local H.264 recording into an AVI file
// through the library. GUI thread only; the copy itself runs on a worker of
// the page, since a large log database takes long to copy.
class CBackupWidget : public CDropWidget
{
    Q_OBJECT
public:
    // The steps a test answers instead of a chooser, a question or a start.
    struct Seams
    {
        std::function<QString(QWidget *parent)> chooseFolder;
        std::function<QString(QWidget *parent)> chooseFile;
        std::function<bool()> confirmRestore;
        std::function<bool(const QString &program, const QStringList &args)> startDetached;
        std::function<void(int code)> quit;
        // The copy the worker makes (BackupSet::copy when empty).
        std::function<QStringList(const QString &from, const QString &to)> copy;
    };
    static void setSeams(const Seams &seams);

    explicit CBackupWidget(QWidget *parent = nullptr);
    // Waits for a backup under way.
    ~CBackupWidget() override;

    // A backup is being copied; its message follows when it ends.
    bool backupRunning() const { return m_backup.joinable(); }

public slots:
    void onDevicesExportPathBtnClicked();
    void onDevicesExportClicked();
    void onDevicesImportPathBtnClicked();
    void onDevicesImportClicked();
    void onbtnH264BackClicked();
    void onbtnAviBrowseClicked();
    void onbtnConvertClicked();
    void onShowConverFinish();

signals:
    // The backup's copy ended; failed names the entries not copied.
    void backupFinished(const QStringList &failed);

private:
    void pickFolder(QLineEdit *field);
    void onBackupCopied(const QStringList &failed);

    std::unique_ptr<Ui::CBackupWidget> m_ui;
    std::thread m_backup;
};
