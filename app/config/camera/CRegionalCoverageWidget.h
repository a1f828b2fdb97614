#pragma once

#include "CFramelessWidget.h"

// A privacy mask over the channel's snapshot: a white rectangle the user
// moves and resizes inside the picture and closes with its button.
class CRegionalCoverageWidget : public CFramelessWidget
{
    Q_OBJECT
public:
    CRegionalCoverageWidget(const QRect &bounds, QWidget *parent, bool withCloseButton);

    void setCoverageRect(const QRect &rect) { setGeometry(rect); }
};
