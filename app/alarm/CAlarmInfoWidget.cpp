/*
 * Shows the alarm list in a table and passes the user's actions on to the model manager. The
 * widget holds no alarm data: the manager owns the list, the counter follows its
 * updateUnprocessedAlarmNum signal, and marking or clearing entries goes back to it as calls or
 * connected slots. The table then shows whatever the manager changed in the model.
 */
#include "CAlarmInfoWidget.h"

#include "CMainIni.h"
#include "CModelManager.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

constexpr unsigned AlarmListModel = 8;
constexpr int StatusColumn = 1;
// The processed flag of an entry is read under this role, so the code that fills the model has to
// store it under the same one.
constexpr int ProcessedRole = Qt::UserRole + 1;

} // namespace

CAlarmInfoWidget::CAlarmInfoWidget(QWidget *parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CAlarmInfoWidget"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(35, 30, 35, 30);

    CModelManager *models = CModelManager::Instance();
    QStandardItemModel *list = models->getModel(AlarmListModel);

    auto *caption = new QLabel(tr("Untreated") + QStringLiteral("/") + tr("All"), this);
    m_counter = new QToolButton(this);
    m_counter->setObjectName(QStringLiteral("CommonToolButton"));
    const int rows = list ? list->rowCount() : 0;
    // arg replaces both markers, so 12 rows read "12/12": until the first update from the manager,
    // each row counts as untreated.
    m_counter->setText(QStringLiteral("%1/%1").arg(rows));

    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_clear = new QToolButton(this);
    m_clear->setText(tr("Clear List"));
    m_clear->setObjectName(QStringLiteral("CommonToolButton"));

    // The number of logs is kept but never offered.
    auto *logsLabel = new QLabel(tr("Log Number"), this);
    logsLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_logsNum = new QComboBox(this);
    m_logsNum->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_logsNum->clear();
    // The items read 3, 6 and 9 and carry 1, 2 and 3 as data; what gets stored is the index, 0 to
    // 2.
    for (int k = 1; k <= 3; ++k)
        m_logsNum->addItem(QStringLiteral("%1").arg(3 * k), k);
    // Must stay ahead of the connect below: filling an empty box selects index 0, which
    // onLogsNumChanged would write over the stored choice.
    m_logsNum->setCurrentIndex(CMainIni::getLogsNumType());
    logsLabel->hide();
    m_logsNum->hide();

    m_table = new QTableView(this);
    m_table->verticalHeader()->hide();
    // The view does not take ownership. The widths come after this call because a header without
    // columns ignores them.
    m_table->setModel(list);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {40, 300, 180, 180, 180, 180};
    for (int c = 0; c < 6; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    grid->addWidget(caption, 0, 0);
    grid->addWidget(m_counter, 0, 1);
    grid->addWidget(m_clear, 0, 2);
    grid->addWidget(spacer, 0, 3);
    grid->addWidget(logsLabel, 0, 4);
    grid->addWidget(m_logsNum, 0, 5);
    grid->addWidget(m_table, 1, 0, 1, 6);

    connect(models, &CModelManager::updateUnprocessedAlarmNum, this, &CAlarmInfoWidget::onUpdateAlarmNum);
    connect(m_counter, &QToolButton::clicked, this, &CAlarmInfoWidget::onProcessAllInfo);
    connect(m_clear, &QToolButton::clicked, models, &CModelManager::onClearList);
    connect(m_table, &QTableView::doubleClicked, this, &CAlarmInfoWidget::onItemDoubleClicked);
    connect(m_logsNum, &QComboBox::currentIndexChanged, this, &CAlarmInfoWidget::onLogsNumChanged);
}

void CAlarmInfoWidget::onUpdateAlarmNum(int all, int unprocessed)
{
    // The total comes first in the arguments but last in the text: (12, 3) reads "3/12".
    m_counter->setText(QStringLiteral("%1/%2").arg(unprocessed).arg(all));
}

void CAlarmInfoWidget::onProcessAllInfo()
{
    // Passes -1 where a double click passes a row number.
    CModelManager::Instance()->onProcessSatusChanged(-1, true);
}

void CAlarmInfoWidget::onItemDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != StatusColumn)
        return;
    // An entry without the flag reads as false, so its first double click marks it processed.
    const bool processed = index.data(ProcessedRole).toBool();
    CModelManager::Instance()->onProcessSatusChanged(index.row(), !processed);
}

void CAlarmInfoWidget::onLogsNumChanged(int index)
{
    // The box reports -1 when it has no selection, which is not a choice to keep.
    if (index != -1)
        CMainIni::setLogsNumType(index);
}

void CAlarmInfoWidget::resizeEvent(QResizeEvent *event)
{
    // 110 is the two side margins of 35 plus the 40 of column 0. The rest is split into sixths,
    // two of them for column 1: a width of 1310 leaves 1200, giving 400 and four times 200.
    const int w = width() - 110;
    m_table->setColumnWidth(0, 40);
    m_table->setColumnWidth(1, w * 2 / 6);
    for (int c = 2; c < 6; ++c)
        m_table->setColumnWidth(c, w / 6);
    CDropWidget::resizeEvent(event);
}
