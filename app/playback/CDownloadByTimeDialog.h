#pragma once

#include "HalvoClient.h"

#include <QDateTime>
#include <QDialog>

#include <memory>

namespace Ui {
class CDownloadByTimeDialog;
}

// Picks the span of one device record file to download: begin and end
// inside the record's own span, the begin before the end. GUI thread.
class CDownloadByTimeDialog : public QDialog
{
    Q_OBJECT
public:
    CDownloadByTimeDialog(const Halvo_RecordInfo *record, QWidget *parent);
    ~CDownloadByTimeDialog() override;

    QDateTime beginDateTime() const;
    QDateTime endDateTime() const;
    Ui::CDownloadByTimeDialog *form() const { return m_ui.get(); }

public slots:
    void onOK();
    void onCancel();

private:
    std::unique_ptr<Ui::CDownloadByTimeDialog> m_ui;
};
