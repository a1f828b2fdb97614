#pragma once

#include "CMyFilterProxyModel.h"

// A filter proxy that carries a mode number and shows no source row at all.
class CMyModeProxyModel : public CMyFilterProxyModel
{
    Q_OBJECT
public:
    explicit CMyModeProxyModel(int mode, QObject *parent = nullptr);

    int mode() const { return m_mode; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_mode;
};
