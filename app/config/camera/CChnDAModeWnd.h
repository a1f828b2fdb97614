#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class CChnDAModeWnd;
}

// The switch of one channel in a custom channel assignment: its label, its
// type (1 analog, 0 digital) and a button that asks the page to flip it.
class CChnDAModeWnd : public QWidget
{
    Q_OBJECT
public:
    CChnDAModeWnd(QWidget *parent, int channel);
    ~CChnDAModeWnd() override;

    int channel() const { return m_channel; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    bool state() const { return m_state; }
    void setSwitchVisible(bool visible);
    bool switchVisible() const;
    void setChannelText(const QString &text);
    QString channelText() const;

signals:
    void updateChannelMode(int channel);

public slots:
    void on_btnDAChange_clicked();
    void setDAStatus(bool state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::CChnDAModeWnd> ui;
    int m_channel = 0;
    int m_type = 0;
    bool m_state = false;
};
