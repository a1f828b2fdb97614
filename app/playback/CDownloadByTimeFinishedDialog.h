#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CDownloadByTimeFinishedDialog;
}

// The choice after a finished time download: 1 open the file's folder,
// 2 download again, 3 cancel; 0 when closed otherwise. GUI thread.
class CDownloadByTimeFinishedDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CDownloadByTimeFinishedDialog(QWidget *parent);
    ~CDownloadByTimeFinishedDialog() override;

    int choice() const { return m_choice; }
    Ui::CDownloadByTimeFinishedDialog *form() const { return m_ui.get(); }

public slots:
    void onOpenFileBtnClick();
    void onContinueDownloadBtnClick();
    void onCancel();

private:
    std::unique_ptr<Ui::CDownloadByTimeFinishedDialog> m_ui;
    int m_choice = 0;
};
