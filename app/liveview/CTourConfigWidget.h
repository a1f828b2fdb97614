#pragma once

#include "CDropWidget.h"
#include "HalvoClient.h"

#include <QMap>

class CTourNodeWidget;
class CTourProjectConfig;
class QGridLayout;
class QToolButton;

// The tour page: one tile per stored tour, six to a row, ordered as the
// library announced them, and the add button in the first free cell. Tours
// are edited in the page's one tour project dialog.
class CTourConfigWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CTourConfigWidget(QWidget *parent);
    ~CTourConfigWidget() override;

    CTourProjectConfig *dialog() const { return m_dialog; }
    const QMap<int, CTourNodeWidget *> &tiles() const { return m_tiles; }
    QGridLayout *tileGrid() const { return m_grid; }
    QToolButton *addButton() const { return m_add; }

public slots:
    void onAddProject();
    void onEditProject(int index);
    void onRemoveProject(int index);
    void onProjectAdded(Halvo_ProjectInfo project);
    void onProjectRemoved(int index);
    void onProjectEdited(Halvo_ProjectInfo project);

private:
    void createDialog();
    void placeInCell(QWidget *tile, int cell);
    void placeAddButton();

    CTourProjectConfig *m_dialog = nullptr;
    QMap<int, CTourNodeWidget *> m_tiles;
    QGridLayout *m_grid = nullptr;
    QToolButton *m_add = nullptr;
};
