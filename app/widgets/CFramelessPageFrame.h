#pragma once

#include "CBoxDialog.h"
#include "CWindowMover.h"

#include <QObject>

class QWidget;

// The frame of the dialog boxes for a window that is not a dialog (a
// configuration page shown as a frameless window of its own): the title
// band painted under the widget's own painting, the rounded window mask on
// every resize, and dragging by any spot no child covers. The widget keeps
// its own show handling and sets its window flags itself. GUI thread.
class CFramelessPageFrame : public QObject
{
public:
    explicit CFramelessPageFrame(QWidget *widget, CBoxDialog::TitleLook look = CBoxDialog::TitleLook::Skinned);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    CBoxDialog::TitleLook m_look;
    CWindowMover m_mover;
};
