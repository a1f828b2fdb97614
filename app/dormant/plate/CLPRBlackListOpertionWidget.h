#pragma once

#include <QByteArray>
#include <QWidget>

class CLprFunctionExchange;
class QStandardItemModel;
namespace Ui {
class CLPRBlackListOpertionWidget;
}

// Searches the camera's white or black list by plate or by a span of dates
// and shows the entries found as plate, begin and end.
class CLPRBlackListOpertionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CLPRBlackListOpertionWidget(QWidget *parent = nullptr);
    ~CLPRBlackListOpertionWidget() override;

    void setDeviceChannel(long device, int channel);
    Ui::CLPRBlackListOpertionWidget *form() const { return m_ui; }
    QStandardItemModel *model() const { return m_model; }
    const QByteArray &seekBlock() const { return m_block; }
    CLprFunctionExchange *exchange() const { return m_exchange; }

public slots:
    void onBtnAdd();
    void onBtnDelete();
    void onBtnSeek();
    void onBtnUpdate();
    void onStateChangedBlackWhiteList(int index);
    void onStateChangedSeekMode(int index);

private:
    void onSeekAnswered(int result);
    void setHeaders();

    Ui::CLPRBlackListOpertionWidget *m_ui;
    QStandardItemModel *m_model;
    CLprFunctionExchange *m_exchange;
    QByteArray m_block;
    int m_operation = 0;
};
