/*
 * Shows the client's own operation log in a table, one page at a time, and writes the rows shown
 * to a text file. A search or a step to a neighbouring page goes through query, which empties the
 * table and asks CSqlLogManager. The manager answers by signals: onQueryLogInfoResult appends one
 * row for an entry, and ongetQueryLogInfoNumResult sets the paging buttons from the page position
 * and the count. The table model is the only copy of the results kept here, so the export reads
 * from it.
 */
#include "CLogInfoClient.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CSqlLogManager.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "ui_CLogInfoClient.h"

#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextStream>

namespace {

// Sizes the model, the width list and the export labels. The row filling and resizeEvent address
// columns by plain numbers, so a new column has to be added there too.
constexpr int Columns = 7;
constexpr int FirstPageMove = 0;
constexpr int PreviousPageMove = 1;
constexpr int NextPageMove = 2;
// The manager reports one more than a full page when rows follow it.
constexpr int MoreRowsCount = CLogInfoClient::PageSize + 1;
// The manager keeps the positions of this many pages.
constexpr int PagesKept = 128;

// Pairs the sub type stored in a log entry with its source text. The text is kept untranslated
// because the table is constant; tr translates it at each use.
struct Operation
{
    int code;
    const char *text;
};

// The filter list shows its entries in this order. Codes 3, 4 and 25 are absent, so operationText
// gives an empty text for them.
constexpr Operation Operations[] = {
    {1, QT_TRANSLATE_NOOP("CLogInfoClient", "Login")},
    {2, QT_TRANSLATE_NOOP("CLogInfoClient", "Logout")},
    {5, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Preview")},
    {6, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Preview")},
    {7, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Record")},
    {8, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Record")},
    {9, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Playback")},
    {10, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Playback")},
    {11, QT_TRANSLATE_NOOP("CLogInfoClient", "Download Record")},
    {12, QT_TRANSLATE_NOOP("CLogInfoClient", "Open Sound")},
    {13, QT_TRANSLATE_NOOP("CLogInfoClient", "Close Sound")},
    {14, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Talk")},
    {15, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Talk")},
    {16, QT_TRANSLATE_NOOP("CLogInfoClient", "PTZ Control")},
    {17, QT_TRANSLATE_NOOP("CLogInfoClient", "Change Video Color")},
    {18, QT_TRANSLATE_NOOP("CLogInfoClient", "Save View")},
    {19, QT_TRANSLATE_NOOP("CLogInfoClient", "Remove View")},
    {20, QT_TRANSLATE_NOOP("CLogInfoClient", "Call View")},
    {21, QT_TRANSLATE_NOOP("CLogInfoClient", "Save Tour Node")},
    {22, QT_TRANSLATE_NOOP("CLogInfoClient", "Remove Tour Node")},
    {23, QT_TRANSLATE_NOOP("CLogInfoClient", "Call Tour")},
    {24, QT_TRANSLATE_NOOP("CLogInfoClient", "Remove Device")},
    {26, QT_TRANSLATE_NOOP("CLogInfoClient", "Modify IP")},
};
// Codes 21 and above have row texts only.
constexpr int LastListedCode = 20;

QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem;
    item->setData(text, Qt::EditRole);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

CLogInfoClient::CLogInfoClient(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::CLogInfoClient>())
{
    m_ui->setupUi(this);
    for (QToolButton *button : {m_ui->toolButtonSearch, m_ui->toolButtonExport})
        button->setObjectName(QStringLiteral("CommonToolButton"));
    for (QToolButton *button : {m_ui->toolButtonPrevious, m_ui->toolButtonNext})
        button->setObjectName(QStringLiteral("EnableToolButton"));
    const QDate today = QDate::currentDate();
    m_ui->dateTimeEditBegin->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_ui->dateTimeEditEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));

    m_model = new QStandardItemModel(0, Columns, this);
    m_model->setHorizontalHeaderLabels(
        {tr("No."), tr("Time"), tr("User Name"), tr("Type"), tr("Device"), tr("Channel"), tr("Remark")});
    QTableView *view = m_ui->tableViewLog;
    view->setModel(m_model);
    const int widths[Columns] = {40, 150, 100, 150, 150, 150, 100};
    for (int c = 0; c < Columns; ++c)
        view->setColumnWidth(c, widths[c]);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    view->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    connect(m_ui->comboBoxType, &QComboBox::currentIndexChanged, this, &CLogInfoClient::onChangeTypeItem);
    connect(m_ui->comboBoxSubType, &QComboBox::currentIndexChanged, this, &CLogInfoClient::onChangeSubTypeItem);
    connect(m_ui->dateTimeEditBegin, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoClient::onBeginDateTimeChanged);
    connect(m_ui->dateTimeEditEnd, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoClient::onEndDateTimeChanged);
    connect(m_ui->toolButtonSearch, &QToolButton::clicked, this, &CLogInfoClient::onSearchLogInfo);
    connect(m_ui->toolButtonPrevious, &QToolButton::clicked, this, &CLogInfoClient::onSearchPreviousLogInfo);
    connect(m_ui->toolButtonNext, &QToolButton::clicked, this, &CLogInfoClient::onSearchNextLogInfo);
    connect(m_ui->toolButtonExport, &QToolButton::clicked, this, &CLogInfoClient::onExportClientLogInfo);
    CSqlLogManager *logs = CSqlLogManager::Instance();
    connect(logs, &CSqlLogManager::queryLogInfoResult, this, &CLogInfoClient::onQueryLogInfoResult);
    connect(logs, &CSqlLogManager::getQueryLogInfoNumResult, this, &CLogInfoClient::ongetQueryLogInfoNumResult);

    // Adding the first item to an empty combo box makes it current and emits currentIndexChanged,
    // so onChangeTypeItem fills the operation list here. This works only because the connection is
    // already made.
    m_ui->comboBoxType->addItem(tr("Operation Log"));
    m_ui->comboBoxType->setCurrentIndex(0);
}

CLogInfoClient::~CLogInfoClient() = default;

QString CLogInfoClient::operationText(int code)
{
    for (const Operation &op : Operations)
        if (op.code == code)
            return tr(op.text);
    return QString();
}

QString CLogInfoClient::remarkText(const QString &info)
{
    // Only the stream remark the shell itself writes is a stream text; any
    // other remark is shown as it was written.
    if (info == QLatin1String("Stream Type:Main Stream"))
        return tr("Stream Type:") + tr("Main Stream");
    if (info == QLatin1String("Stream Type:Sub Stream"))
        return tr("Stream Type:") + tr("Sub Stream");
    return info;
}

// Fills the operation filter; each item carries its code as data, which query reads back. An index
// other than 0, such as -1 for no selection, leaves the list as it is.
void CLogInfoClient::onChangeTypeItem(int index)
{
    if (index != 0)
        return;
    QComboBox *sub = m_ui->comboBoxSubType;
    sub->clear();
    // 0 is not a code in the table, so it cannot be mistaken for a single operation.
    sub->addItem(tr("All"), 0);
    for (const Operation &op : Operations)
        if (op.code <= LastListedCode)
            sub->addItem(tr(op.text), op.code);
}

void CLogInfoClient::onChangeSubTypeItem(int) {}

void CLogInfoClient::onBeginDateTimeChanged(const QDateTime &) {}

void CLogInfoClient::onEndDateTimeChanged(const QDateTime &) {}

void CLogInfoClient::query(int move)
{
    // Emptied before the request, since the answers are appended row by row and numbered from the
    // row count; rows left over would mix two pages and shift the numbers.
    onClearLogInfo();
    CSqlLogManager::Instance()->queryLogs(PageSize, m_ui->dateTimeEditBegin->dateTime(),
                                          m_ui->dateTimeEditEnd->dateTime(), m_ui->comboBoxType->currentIndex(),
                                          m_ui->comboBoxSubType->currentData().toInt(), -1, move);
}

void CLogInfoClient::onSearchLogInfo()
{
    // Equal times are refused too. The return comes before query, so the rows of the last search
    // stay on screen.
    if (m_ui->dateTimeEditBegin->dateTime() >= m_ui->dateTimeEditEnd->dateTime()) {
        FancyMessageBox::showMessage(tr("Begin time more than end time"));
        return;
    }
    query(FirstPageMove);
}

void CLogInfoClient::onSearchPreviousLogInfo()
{
    query(PreviousPageMove);
}

void CLogInfoClient::onSearchNextLogInfo()
{
    query(NextPageMove);
}

void CLogInfoClient::onClearLogInfo()
{
    m_model->removeRows(0, m_model->rowCount());
}

void CLogInfoClient::onQueryLogInfoResult(Halvo_LogInfo info)
{
    const int row = m_model->rowCount();
    m_model->insertRow(row);
    m_model->setItem(row, 0, cell(QString::number(row + 1)));
    // A date that does not exist, such as one with month 0, gives an invalid value whose text is
    // empty; an impossible time on a good date counts as midnight.
    const QDateTime time(QDate(info.Year, info.Month, info.Day), QTime(info.Hour, info.Minute, info.Second));
    m_model->setItem(row, 1, cell(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    Halvo_UserInfo login{};
    CGlobalLogic *facade = CGlobalLogic::Instance();
    facade->getLoginedUser(&login);
    m_model->setItem(row, 2, cell(FixedText::read(login.Name)));
    m_model->setItem(row, 3, cell(info.LogType == 0 ? operationText(info.SubLogType) : QString()));
    // An ID of 0 or less leaves the cell without an item; the export writes such a cell as an
    // empty value.
    if (info.DeviceID > 0) {
        Halvo_DeviceInfo device{};
        const int result = facade->getDeviceInfo(info.DeviceID, &device);
        // A removed device keeps the name the entry was written with.
        const QString stored = FixedText::read(info.DeviceName);
        // The device's present name wins, then the stored one, and the error text comes last. With
        // result -1 and a stored name of Gate the cell shows Gate; with nothing stored it shows
        // the text for -1.
        m_model->setItem(row, 4,
                         cell(result > 0          ? FixedText::read(device.Name)
                              : !stored.isEmpty() ? stored
                                                  : CGlobalLogic::getErrorText(result)));
    }
    // Channels count from 0 in the entry and from 1 on screen, so 0 is shown as 1. A negative
    // channel gets no item.
    if (info.ChannelID >= 0)
        m_model->setItem(row, 5, cell(QString::number(info.ChannelID + 1)));
    m_model->setItem(row, 6, cell(remarkText(FixedText::read(info.Info))));
}

void CLogInfoClient::ongetQueryLogInfoNumResult(int pageIndex, int count, int, int)
{
    if (count == 0)
        FancyMessageBox::showMessage(tr("No logs"));
    // No step before the first page, past the last row or past the pages the
    // manager keeps.
    m_ui->toolButtonPrevious->setEnabled(pageIndex > 0);
    // A count of 128 is a full page with nothing after it, so Next stays off; 129 turns it on.
    // Page positions count from 0, so at 127 the test 128 < 128 fails and Next is off whatever the
    // count.
    m_ui->toolButtonNext->setEnabled(count >= MoreRowsCount && pageIndex + 1 < PagesKept);
}

void CLogInfoClient::onExportClientLogInfo()
{
    if (m_model->rowCount() == 0) {
        FancyMessageBox::showMessage(tr("No logs"));
        return;
    }
    const QString name = tr("Client Log") + QLatin1Char('(') + tr("Operation") + QStringLiteral(")-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")) +
                         QStringLiteral(".txt");
    QFile file(CMainIni::getLogExportPath() + QLatin1Char('/') + name);
    // Append keeps what a file of the same name already holds, as when two exports fall in the
    // same second. Text mode is not asked for, which is why the carriage returns are written out
    // below.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        FancyMessageBox::showMessage(tr("The log export file cannot be created"));
        return;
    }
    const QString labels[Columns] = {tr("No"),      tr("Time"),  QStringLiteral("User Name"), tr("Type"), tr("Device"),
                                     tr("Channel"), tr("Remark")};
    QTextStream out(&file);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Label:value pairs, a tab and a blank between them, a tab after the last.
        QString line;
        for (int c = 0; c < Columns; ++c) {
            const QStandardItem *item = m_model->item(row, c);
            line += labels[c] + QLatin1Char(':') + (item ? item->text() : QString()) + QLatin1Char('\t');
            if (c + 1 < Columns)
                line += QLatin1Char(' ');
        }
        out << line << "\r\n";
    }
    out << "\r\n";
    out.flush();
    file.close();
    FancyMessageBox::showMessage(tr("Client log info export success"));
}

// Shares out the width left beside the 40 pixels of the number column, in twelfths. With a view
// 640 wide, w is 600: columns 1 to 4 get 100 each, column 5 gets 50 and column 6 gets 80.
void CLogInfoClient::resizeEvent(QResizeEvent *)
{
    QTableView *view = m_ui->tableViewLog;
    const int w = view->width() - 40;
    for (int c = 1; c <= 4; ++c)
        view->setColumnWidth(c, 2 * w / 12);
    view->setColumnWidth(5, w / 12);
    view->setColumnWidth(6, 2 * w / 12 - 20);
}
