#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class alarmlinkchannelset;
}

// The side panel of the alarm-link project dialog: shows which window is
// active and takes the video number to bind to it (digits only); Enter hands
// the number on.
class CAlarmLinkChannelSetWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CAlarmLinkChannelSetWidget(QWidget *parent);
    ~CAlarmLinkChannelSetWidget() override;

    int windowIndex() const { return m_window; }
    Ui::alarmlinkchannelset *form() const { return m_ui.get(); }

signals:
    void updateVideoNum(QString vNum, int wNum);

public slots:
    void setWndNum(QString vNum, int num);
    void getVideoNum();

private:
    std::unique_ptr<Ui::alarmlinkchannelset> m_ui;
    int m_window = 0;
};
