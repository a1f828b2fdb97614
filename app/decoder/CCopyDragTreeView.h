#pragma once

#include "CMyFilterTreeView.h"

// A device tree whose rows leave only as copies: its models are shared by
// every page, so no drop target may take rows out of them.
class CCopyDragTreeView : public CMyFilterTreeView
{
    Q_OBJECT
public:
    using CMyFilterTreeView::CMyFilterTreeView;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};
