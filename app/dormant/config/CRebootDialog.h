#pragma once

#include <QDialog>

// A plain dialog without controls or title.
class CRebootDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CRebootDialog(QWidget *parent = nullptr) : QDialog(parent) {}
};
