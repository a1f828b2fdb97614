#pragma once

#include "CLinkagePage.h"

class QDialog;

// A linkage page with a part of its record edited in a dialog over a fresh
// snapshot of the channel: its button asks for the snapshot, and the answer
// opens the dialog with the record's part while the page is in front. What
// the dialog keeps reaches the record when the page saves. A snapshot is
// taken only when this page asked for it, for the device and channel shown
// when it asked.
class CPictureAreaPage : public CLinkagePage
{
    Q_OBJECT
signals:
    void catchPicture();

public slots:
    void onBtnLprInfoSetting();
    void onUpdateCapturePic(QString strFile);
    // The dialog is spared by the enable rule: it opens only through the
    // button, which follows the rule.
    void onEnableCheckStatusChanged(int state) override;

protected:
    CPictureAreaPage(QWidget *parent, const LinkagePageLayout &layout);
    void setPictureDialog(QDialog *dialog) { m_dialog = dialog; }
    // Hands the dialog the record's part and the snapshot's path.
    virtual void handOver(const QString &picture) = 0;
    void hideEvent(QHideEvent *event) override;

private:
    QDialog *m_dialog = nullptr;
    bool m_asked = false;
    long m_askedDevice = 0;
    int m_askedChannel = 0;
};
