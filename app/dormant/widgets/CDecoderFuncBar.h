#pragma once

#include <QFrame>

class QToolButton;

// The painted tool bar of the decoder wall schemes: save, save as and add a
// tour plan. It only announces the choice.
class CDecoderFuncBar : public QFrame
{
    Q_OBJECT
public:
    explicit CDecoderFuncBar(QWidget *parent = nullptr);

    QToolButton *saveButton() const { return m_save; }
    QToolButton *saveAsButton() const { return m_saveAs; }
    QToolButton *addTourPlanButton() const { return m_addTour; }
    QSize minimumSizeHint() const override { return QSize(300, 52); }

signals:
    void savePreProgram();
    void saveAsPreProgram();
    void addTourPlan();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_save;
    QToolButton *m_saveAs;
    QToolButton *m_addTour;
};
