#pragma once

#include <QWidget>

class QAction;
class QHBoxLayout;

// A horizontal bar of fading tool buttons, one per action its owner hands in.
class FancyActionBar : public QWidget
{
    Q_OBJECT
public:
    explicit FancyActionBar(QWidget *parent = nullptr);

    void insertActionAt(int index, QAction *action);
    void appendAction(QAction *action);
    QHBoxLayout *actionRowLayout() const { return m_actionRow; }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class FancyToolButton *makeButton(QAction *action);

    QHBoxLayout *m_actionRow;
};
