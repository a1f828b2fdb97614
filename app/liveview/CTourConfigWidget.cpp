/*
 * Shows the stored tours as tiles in a grid and turns clicks into requests to the facade. Tiles
 * are not created or dropped by the click handlers: the facade's projectAdded and projectRemoved
 * signals do that, and the dialog's projectEdited refreshes a tile. m_tiles maps the project index
 * to its tile, and its size decides where the next tile and the add button go.
 */
#include "CTourConfigWidget.h"

#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CTourNodeWidget.h"
#include "CTourProjectConfig.h"
#include "LiveCalls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int CellsPerRow = 6;
} // namespace

CTourConfigWidget::CTourConfigWidget(QWidget *parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CTourConfigWidget"));
    createDialog();
    m_dialog->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(38, 18, 38, 18);
    auto *box = new QGroupBox(tr("Config Tour List"), this);
    box->setObjectName(QStringLiteral("ButtonPanelGroup"));
    layout->addWidget(box);
    m_grid = new QGridLayout(box);
    m_grid->setContentsMargins(10, 35, 10, 20);

    m_add = new QToolButton(this);
    m_add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_add->setFixedSize(150, 115);
    m_add->setObjectName(QStringLiteral("AddTourNodeButton"));
    m_add->setToolTip(tr("Add"));
    // A provisional place far to the right of the tiles; the first call of placeAddButton moves
    // the button into the real cells.
    m_grid->addWidget(m_add, 1, 499, Qt::AlignHCenter | Qt::AlignVCenter);
    // Keep the tiles at the top left.
    auto *right = new QWidget(this);
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_grid->addWidget(right, 1, 500);
    auto *bottom = new QWidget(this);
    bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_grid->addWidget(bottom, 500, 0);

    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(facade, &CGlobalLogic::projectAdded, this, &CTourConfigWidget::onProjectAdded);
    connect(m_add, &QToolButton::clicked, this, &CTourConfigWidget::onAddProject);
    connect(facade, &CGlobalLogic::projectRemoved, this, &CTourConfigWidget::onProjectRemoved);
    // Loading comes last, so that the grid, the add button and the connections are ready for tours
    // announced during the call.
    facade->loadTourProjects();
}

CTourConfigWidget::~CTourConfigWidget()
{
    // Dialog and tiles are children of the page. Deleting a child takes it out of its parent's
    // list, so the base destructor does not delete it again.
    delete m_dialog;
    qDeleteAll(m_tiles);
}

void CTourConfigWidget::createDialog()
{
    m_dialog = new CTourProjectConfig(this);
    connect(m_dialog, &CTourProjectConfig::projectEdited, this, &CTourConfigWidget::onProjectEdited);
}

void CTourConfigWidget::onAddProject()
{
    // A negative index makes the dialog prepare a new project.
    onEditProject(-1);
}

void CTourConfigWidget::onEditProject(int index)
{
    if (!m_dialog)
        createDialog();
    m_dialog->loadProject(index);
    m_dialog->showNormal();
}

void CTourConfigWidget::onRemoveProject(int index)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Removal is refused while a tour runs, before the operator is asked anything.
    if (facade->isTouring()) {
        if (liveCalls().toast)
            liveCalls().toast(tr("please stop tour first"));
        return;
    }
    // A tour is not removed by a stray click: ask, as a device removal does.
    if (CMessageBox::question(window(), tr("Prompt"), tr("Are you sure to remove the tour?"), tr("Yes"), tr("No"),
                              QString(), 0, -1, false) != 0)
        return;
    facade->removeTourProject(index);
}

void CTourConfigWidget::placeInCell(QWidget *tile, int cell)
{
    m_grid->removeWidget(tile);
    // A row of tiles takes two grid rows, and each tile spans both. Cell 7 goes to row 2, column
    // 1, and covers rows 2 and 3.
    m_grid->addWidget(tile, 2 * (cell / CellsPerRow), cell % CellsPerRow, 2, 1);
}

void CTourConfigWidget::placeAddButton()
{
    const int n = int(m_tiles.size());
    m_grid->removeWidget(m_add);
    // The button takes the lower of the two grid rows in the first free cell: 8 tiles give row 3,
    // column 2, and 6 tiles give row 3, column 0.
    m_grid->addWidget(m_add, 2 * (n / CellsPerRow) + 1, n % CellsPerRow, 1, 1);
}

void CTourConfigWidget::onProjectAdded(Halvo_ProjectInfo project)
{
    auto *tile = new CTourNodeWidget(this);
    tile->setFixedSize(150, 135);
    tile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tile->setProject(project.Index, project);
    m_tiles.insert(project.Index, tile);
    connect(tile, &CTourNodeWidget::edit, this, &CTourConfigWidget::onEditProject);
    connect(tile, &CTourNodeWidget::remove, this, &CTourConfigWidget::onRemoveProject);
    // The tile is already in the map, so its cell is the size less one.
    placeInCell(tile, int(m_tiles.size()) - 1);
    placeAddButton();
}

void CTourConfigWidget::onProjectRemoved(int index)
{
    if (CTourNodeWidget *tile = m_tiles.value(index)) {
        tile->close();
        m_grid->removeWidget(tile);
        // Hidden, it stays a child of the page until the page goes.
        m_tiles.remove(index);
    }
    int cell = 0;
    // Closes the gap by placing the remaining tiles anew. QMap walks its keys in ascending order,
    // so the cells follow the project index.
    for (CTourNodeWidget *tile : std::as_const(m_tiles))
        placeInCell(tile, cell++);
    placeAddButton();
}

void CTourConfigWidget::onProjectEdited(Halvo_ProjectInfo project)
{
    // An index without a tile gives null and is ignored.
    if (CTourNodeWidget *tile = m_tiles.value(project.Index))
        tile->setProject(project.Index, project);
}
