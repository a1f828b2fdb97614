#pragma once

#include <QListView>

// A list view that reports right presses with the current item.
class CMyListView : public QListView
{
    Q_OBJECT
public:
    explicit CMyListView(QWidget *parent = nullptr);

signals:
    void rightClicked(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
