#pragma once

#include "CDropWidget.h"

#include <QIcon>

class CButtonPanel;

// The home page: the program's functions as picture buttons in three
// panels; a press asks the main window to open the function.
class CHomeWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CHomeWidget(QWidget *parent = nullptr);

    int addButton(int panel, const QString &title, const QString &tip, const QIcon &icon, int id, const QString &key);
    CButtonPanel *panel(int index) const { return index >= 0 && index < 3 ? m_panels[index] : nullptr; }

signals:
    void selectedFuction(int id);

public slots:
    void onFuctionSelected(int id);

private:
    CButtonPanel *m_panels[3];
};
