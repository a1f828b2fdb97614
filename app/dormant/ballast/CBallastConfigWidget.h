#pragma once

#include "CDropWidget.h"

class CBallastSetWidget;
class CDeviceTreeWidget;

// The root page of the lighting control: the device tree at the left and the
// ballast set panel at the right. Choosing a channel binds the panel to its
// device; showing and hiding the page starts and stops the panel's status
// poller.
class CBallastConfigWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CBallastConfigWidget(QWidget *parent = nullptr);

    CDeviceTreeWidget *deviceTree() const { return m_tree; }
    CBallastSetWidget *setPanel() const { return m_set; }
    long boundDevice() const { return m_device; }
    int boundChannel() const { return m_channel; }

signals:
    void deviceChanged(long device, int channel);
    void updateBallastThreadStatus(bool run);

public slots:
    void onBindDeviceChannel(long device, int channel);
    void onBallastSetBtnClicked();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    CDeviceTreeWidget *m_tree;
    CBallastSetWidget *m_set;
    long m_device = 0;
    int m_channel = 0;
};
