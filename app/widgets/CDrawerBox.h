#pragma once

#include <QFrame>
#include <QList>
#include <QMap>

class CDrawerBoxItem;
class QVBoxLayout;

// A vertical accordion: title items, each with an optional page under it, of
// which one page is open at a time.
class CDrawerBox : public QFrame
{
    Q_OBJECT
public:
    explicit CDrawerBox(QWidget *parent = nullptr);

    CDrawerBoxItem *addItem(const QString &text, QWidget *page);
    QSize sizeHint() const override;

    QList<CDrawerBoxItem *> items() const { return m_items; }
    CDrawerBoxItem *currentItem() const { return m_currentItem; }
    QWidget *currentPage() const { return m_currentPage; }

public slots:
    virtual void setCurrentItem(int index);
    virtual void setCurrentItem(CDrawerBoxItem *item);

signals:
    void currentItemChanging(CDrawerBoxItem *item);
    void currentItemChanging(int index);
    void currentItemChanged(CDrawerBoxItem *item);
    void currentItemChanged(int index);

private:
    QVBoxLayout *m_layout;
    QList<CDrawerBoxItem *> m_items;
    QMap<int, QWidget *> m_pages;
    CDrawerBoxItem *m_currentItem = nullptr;
    QWidget *m_currentPage = nullptr;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};
