/*
 * Shows a batch of face records as icon rows, filling the existing rows first, then either hiding
 * the surplus or adding what is lacking.
 */
#include "CAiFaceLeftInfoWidget.h"

#include "CGlobalLogic.h"
#include "FacePanelList.h"
#include "FaceRecord.h"

#include <QListWidget>

CAiFaceLeftInfoWidget::CAiFaceLeftInfoWidget(QWidget *parent) : QWidget(parent)
{
    m_list = FacePanelList::make(this, QSize(75, 75));
    connect(CGlobalLogic::Instance(), &CGlobalLogic::emitSetAiFaceInfo, this, &CAiFaceLeftInfoWidget::SetAllAiFaceInfo);
}

void CAiFaceLeftInfoWidget::SetAllAiFaceInfo(int nCount, Halvo_AIFaceInfo_CV_Face *faces, unsigned char *, int, int)
{
    // A refused batch leaves the rows of the last one showing.
    if (!FaceRecord::inBatchRange(nCount) || !faces)
        return;
    // With 5 rows, a batch of 3 refills rows 0 to 2 and hides 3 and 4; a batch of 7 then unhides
    // those and adds 2.
    const int rows = m_list->count();
    auto fill = [faces](QListWidgetItem *item, int i) {
        item->setIcon(QIcon(FaceRecord::iconPath(FaceRecord::iconName(faces[i]))));
        item->setText(QStringLiteral("%1").arg(faces[i].CV_Attribute_age));
    };
    for (int i = 0; i < qMin(nCount, rows); ++i) {
        QListWidgetItem *item = m_list->item(i);
        fill(item, i);
        item->setHidden(false);
        item->setSizeHint(QSize(90, 90));
    }
    for (int i = nCount; i < rows; ++i)
        m_list->item(i)->setHidden(true);
    for (int i = rows; i < nCount; ++i) {
        auto *item = new QListWidgetItem(m_list);
        fill(item, i);
        item->setSizeHint(QSize(90, 90));
    }
}
