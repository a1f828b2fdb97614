/*
 * Gives the mask an opaque white background through its palette; bounds, parent and close button
 * go to CFramelessWidget.
 */
#include "CRegionalCoverageWidget.h"

CRegionalCoverageWidget::CRegionalCoverageWidget(const QRect &bounds, QWidget *parent, bool withCloseButton)
    : CFramelessWidget(bounds, parent, withCloseButton)
{
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("CoverageWidget"));
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(p);
}
