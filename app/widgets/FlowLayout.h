#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items left to right in rows and starts a new row when the next
// item would pass the right edge, so its height follows its width. Items
// keep their size hints: none is shrunk or stretched. A hidden item keeps
// its spacing in the row unless the layout is told to pass over hidden items.
class FlowLayout : public QLayout
{
public:
    FlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QLayoutItem *takeAt(int index) override;
    // Whether hidden items take no place at all (not even their spacing).
    void setSkipHidden(bool skip) { m_skipHidden = skip; }

private:
    // Lays the items out in rect (moving them unless testOnly) and returns
    // the height the rows need.
    int doLayout(const QRect &rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric pm) const;

    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
    bool m_skipHidden = false;
};
