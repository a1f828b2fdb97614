/*
 * Offers copy as the only drag action, whatever the view supports.
 */
#include "CCopyDragTreeView.h"

void CCopyDragTreeView::startDrag(Qt::DropActions)
{
    CMyFilterTreeView::startDrag(Qt::CopyAction);
}
