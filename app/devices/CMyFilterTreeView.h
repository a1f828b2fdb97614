#pragma once

#include <QTreeView>

class CMyFilterProxyModel;

// A tree that shows its model through a filtering proxy, with left and right
// click signals and a check box toggled by a click in its area.
class CMyFilterTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit CMyFilterTreeView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;
    CMyFilterProxyModel *proxy() const { return m_proxy; }

signals:
    void leftClicked(const QModelIndex &index);
    void rightClicked(const QModelIndex &index);
    void checkChanged(const QModelIndex &index);

public slots:
    void expand();
    void onexpand_collapse();
    void patternChanged(const QString &pattern);
    void searchActived(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CMyFilterProxyModel *m_proxy = nullptr;
};
