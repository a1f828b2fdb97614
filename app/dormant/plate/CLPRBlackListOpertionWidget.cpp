/*
 * Searches a white or black list through m_exchange and shows the entries found in a table.
 * onBtnSeek writes the search key into m_block, notes the operation number and starts the read
 * with that same block; onSeekAnswered later turns the block into table rows. Because key and
 * answer share the block, it must stay in place and unchanged while a read is pending.
 */
#include "CLPRBlackListOpertionWidget.h"

#include "CLPRBlackWhiteListImportOrExportWidget.h"
#include "CLprFunctionExchange.h"
#include "ConfigRecord.h"
#include "DeviceText.h"
#include "FancyMessageBox.h"
#include "LprRecords.h"
#include "PlateListFile.h"
#include "ui_CLPRBlackListOpertionWidget.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

constexpr int SeekOperation = 3;
// answerText of the import and export widget splits operation numbers by its own constant of this
// name, so the two values must stay equal.
constexpr int OperationsPerList = 6;

} // namespace

CLPRBlackListOpertionWidget::CLPRBlackListOpertionWidget(QWidget *parent)
    : QWidget(parent), m_ui(new Ui::CLPRBlackListOpertionWidget), m_model(new QStandardItemModel(this)),
      m_exchange(new CLprFunctionExchange(LPRBlackWhiteImportExportConfig, this))
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CLPRBlackListOpertionWidget"));
    setHeaders();
    QTableView *t = m_ui->tableViewShow;
    t->setModel(m_model);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setColumnWidth(0, 100);
    t->setColumnWidth(1, 100);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->hide();
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    t->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    // Starting from no selection makes the later change to index 0 a real change. A combo box
    // already at 0 would emit no currentIndexChanged, and the search fields would not be arranged
    // for their mode.
    m_ui->comboBoxBlackWhiteList->setCurrentIndex(-1);
    m_ui->comboBoxSeekMode->setCurrentIndex(-1);
    m_ui->dateEditBegin->setDate(QDate::currentDate());
    m_ui->dateEditEnd->setDate(QDate::currentDate().addDays(1));
    using W = CLPRBlackListOpertionWidget;
    connect(m_ui->comboBoxBlackWhiteList, &QComboBox::currentIndexChanged, this, &W::onStateChangedBlackWhiteList);
    connect(m_ui->comboBoxSeekMode, &QComboBox::currentIndexChanged, this, &W::onStateChangedSeekMode);
    connect(m_ui->toolButtonSeek, &QToolButton::clicked, this, &W::onBtnSeek);
    connect(m_ui->toolButtonAdd, &QToolButton::clicked, this, &W::onBtnAdd);
    connect(m_ui->toolButtonUpdate, &QToolButton::clicked, this, &W::onBtnUpdate);
    connect(m_ui->toolButtonDelete, &QToolButton::clicked, this, &W::onBtnDelete);
    connect(m_exchange, &CLprFunctionExchange::readAnswered, this, &W::onSeekAnswered);
    // These two calls must follow the connections, because the signals they emit run
    // onStateChangedSeekMode for the first time.
    m_ui->comboBoxBlackWhiteList->setCurrentIndex(0);
    m_ui->comboBoxSeekMode->setCurrentIndex(0);
}

CLPRBlackListOpertionWidget::~CLPRBlackListOpertionWidget()
{
    delete m_ui;
}

void CLPRBlackListOpertionWidget::setDeviceChannel(long device, int channel)
{
    m_exchange->setDeviceChannel(device, channel);
}

void CLPRBlackListOpertionWidget::setHeaders()
{
    m_model->setHorizontalHeaderLabels({tr("Plate"), tr("Begin Time"), tr("End Time")});
}

void CLPRBlackListOpertionWidget::onBtnAdd() {}

void CLPRBlackListOpertionWidget::onBtnDelete() {}

void CLPRBlackListOpertionWidget::onBtnUpdate() {}

void CLPRBlackListOpertionWidget::onStateChangedBlackWhiteList(int) {}

void CLPRBlackListOpertionWidget::onStateChangedSeekMode(int index)
{
    // An index of -1 means that nothing is selected; the fields then stay as they were.
    if (index != 0 && index != 1)
        return;
    m_ui->dateEditBegin->setVisible(index == 1);
    m_ui->dateEditEnd->setVisible(index == 1);
    m_ui->lineEditPlate->setVisible(index == 0);
    m_ui->labelPlate->setText(index == 0 ? tr("Plate") : tr("Date"));
}

void CLPRBlackListOpertionWidget::onBtnSeek()
{
    // The library fills the block until its answer: no second seek over it.
    if (m_exchange->readPending())
        return;
    // Filling also sets the size, and it wipes the previous answer so that no old bytes remain
    // behind the new key.
    m_block.fill('\0', int(PlateListFile::BlockSize));
    ConfigRecord key(m_block.data(), size_t(m_block.size()));
    if (m_ui->comboBoxSeekMode->currentIndex() != 0) {
        // A search by date leaves the plate field zeroed and puts the begin date right behind it,
        // followed by the end date one TimeWidth further on.
        DeviceText::write(key, PlateListFile::PlateWidth, PlateListFile::TimeWidth,
                          m_ui->dateEditBegin->date().toString(QStringLiteral("yyyy-MM-dd")));
        DeviceText::write(key, PlateListFile::PlateWidth + PlateListFile::TimeWidth, PlateListFile::TimeWidth,
                          m_ui->dateEditEnd->date().toString(QStringLiteral("yyyy-MM-dd")));
    } else {
        // A plate that does not fit its field is no plate of the list.
        const QString plate = m_ui->lineEditPlate->text();
        // The test is made on the encoded text, the form in which the plate is stored, and it
        // comes first so that an empty plate gets its own message.
        if (DeviceText::encode(plate).isEmpty()) {
            FancyMessageBox::showMessage(tr("Empty Plate Code"));
            return;
        }
        if (!PlateListFile::plateProblem(plate).isEmpty()) {
            FancyMessageBox::showMessage(tr("Invalid Plate Code"));
            return;
        }
        DeviceText::write(key, 0, PlateListFile::PlateWidth, plate);
    }
    // The old rows go only once the key has passed its checks, so a refused plate leaves the last
    // result on show. The clear also drops the column headers, which is why onSeekAnswered sets
    // them again.
    m_model->removeRows(0, m_model->rowCount());
    m_model->clear();
    // List index 1 gives 1 * 6 + 3 = 9. The number is kept because the user may choose the other
    // list before the answer comes, and the message must name the list that was searched.
    m_operation = m_ui->comboBoxBlackWhiteList->currentIndex() * OperationsPerList + SeekOperation;
    m_exchange->read(m_block.data(), m_block.size(), m_operation, "");
}

void CLPRBlackListOpertionWidget::onSeekAnswered(int result)
{
    // The message appears for success and failure alike. After a failure the table stays empty, as
    // onBtnSeek has already cleared it.
    FancyMessageBox::showMessage(CLPRBlackWhiteListImportOrExportWidget::answerText(m_operation, result));
    if (result <= 0)
        return;
    setHeaders();
    // The model takes ownership of the items appended here and deletes them when it is next
    // cleared.
    for (const PlateListFile::Entry &e : PlateListFile::fromBlock(m_block.constData(), size_t(m_block.size())))
        m_model->appendRow({new QStandardItem(e.plate), new QStandardItem(e.begin.toString(Qt::ISODate)),
                            new QStandardItem(e.end.toString(Qt::ISODate))});
}
