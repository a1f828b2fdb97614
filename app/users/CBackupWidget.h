#pragma once

#include "CDropWidget.h"

#include <functional>
#include <memory>

class QLineEdit;
namespace Ui {
class CBackupWidget;
}

// The backup page: copies the logged-in user's backup set into a chosen
// folder, and restores one by starting the restore program and ending the
// client once it runs; converts a local H.264 recording into an AVI file
// through the library. GUI thread only.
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
    };
    static void setSeams(const Seams &seams);

    explicit CBackupWidget(QWidget *parent = nullptr);
    ~CBackupWidget() override;

public slots:
    void onDevicesExportPathBtnClicked();
    void onDevicesExportClicked();
    void onDevicesImportPathBtnClicked();
    void onDevicesImportClicked();
    void onbtnH264BackClicked();
    void onbtnAviBrowseClicked();
    void onbtnConvertClicked();
    void onShowConverFinish();

private:
    void pickFolder(QLineEdit *field);

    std::unique_ptr<Ui::CBackupWidget> m_ui;
};
