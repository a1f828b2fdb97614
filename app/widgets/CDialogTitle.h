#pragma once

#include "CTitleBar.h"

// The title bar of the skinned dialogs: the minimize button hidden, maximize
// toggles to the screen's available area, close hides the dialog and tells it.
class CDialogTitle : public CTitleBar
{
    Q_OBJECT
public:
    explicit CDialogTitle(QWidget *parent);

    void initSkin(const QString &skinPath);

signals:
    void closed();

public slots:
    void onMinimal() override;
    void onMaxNormal(bool checked) override;
    void onClose() override;

private:
    QString m_skinPath;
};
