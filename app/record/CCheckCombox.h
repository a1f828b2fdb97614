#pragma once

#include <QComboBox>

// A drop-down list whose items are ticked one by one; an item with the pair
// -100, -100 ticks or unticks all others. Item data "<first>:<second>:<flag>".
class CCheckCombox : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int SelectAll = -100;

    explicit CCheckCombox(QWidget *parent = nullptr);

    void addCheckItem(const QString &text, bool checked, int first, int second);
    void setItemChecked(int index, bool checked);
    void toggleItem(int index);
    bool isItemChecked(int index) const;
    bool isSelectAll(int index) const;

signals:
    void checkedStateChange(int index, bool bChecked);

public slots:
    void onCheckedStateChange(int index, bool bChecked);

protected:
    void mousePressEvent(QMouseEvent *event) override;

public:
    void hidePopup() override;

private:
    void setState(int index, bool checked);
};
