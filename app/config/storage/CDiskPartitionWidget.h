#pragma once

#include "CBoxDialog.h"

#include <memory>

namespace Ui {
class CDiskPartitionWidget;
}

// Divides one disk into a record part and a picture part, in megabytes. The
// disk size is fixed; editing one part sets the other to the rest. OK
// accepts only when both parts hold at least 1024 megabytes. GUI thread
// only.
class CDiskPartitionWidget : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int MinimumPart = 1024;

    explicit CDiskPartitionWidget(QWidget *parent = nullptr);
    ~CDiskPartitionWidget() override;

    // Before the dialog is shown.
    void setSizes(int recordSize, int pictureSize, int diskSize);
    int recordSize() const { return m_recordSize; }
    int pictureSize() const { return m_pictureSize; }
    int diskSize() const { return m_diskSize; }

public slots:
    void onPicPartitionChanged(const QString &text);
    void onRecPartitionChanged(const QString &text);
    void onBtnOK();
    void onBtnCancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::CDiskPartitionWidget> ui;
    int m_recordSize = 0;
    int m_pictureSize = 0;
    int m_diskSize = 0;
    // Cleared while one handler rewrites the other edit, so the echo of
    // that change is ignored.
    bool m_recordGuard = true;
    bool m_pictureGuard = true;
};
