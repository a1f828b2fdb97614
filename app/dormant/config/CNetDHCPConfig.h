#pragma once

#include <QWidget>

// An empty page (a title and a size) that stands for settings not offered yet.
class CNetDHCPConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CNetDHCPConfig(QWidget *parent = nullptr);

    // Enables or disables every direct child widget.
    void setChildrenEnabled(bool enabled);
};
