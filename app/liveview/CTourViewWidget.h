#pragma once

#include "CVideoWidget.h"

class QToolButton;

// A window of the tour project dialog: a close button, and the caption bar
// shown only on the selected window.
class CTourViewWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CTourViewWidget(QWidget *parent, int number, int style, int kind);

    void setSelected(bool selected, bool show) override { OnActive(selected, show); }
    QToolButton *closeButton() const { return m_close; }

public slots:
    void slot_onStopClick();
    void OnActive(bool selected, bool show);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *m_close;
};
