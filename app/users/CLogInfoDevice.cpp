/*
 * Searches, pages, exports and clears the log that a chosen device keeps. A search or page step
 * first checks that the device's name is unique, then asks CGlobalLogic; entries and paging state
 * come back by signals, and a changed filter turns the paging buttons off until it matches the
 * search again. A second path reads configuration from the device: the ability record decides
 * whether the Set button shows, and that button reads the log-storage record and opens its dialog.
 * Each read is tracked by the buffer the facade lends for it, which must be given back.
 */
#include "CLogInfoDevice.h"

#include "CGlobalLogic.h"
#include "CLogStorage.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "ui_CLogInfoDevice.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextStream>

namespace {

constexpr int Columns = 5;
constexpr int NewSearch = 0;
constexpr int PreviousPage = 1;
constexpr int NextPage = 2;
// The bit of the device-configuration right in a user's rights.
constexpr int DeviceConfigRight = 3;

// The position in this list is the type number: the combo box index goes straight into the query,
// with 0 for All. A new item in the middle would renumber the ones after it.
const char *const TypeItems[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "All"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "SystemManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "ConfigOperation"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "StorageManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "AlarmEvent"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "RecordOperation"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "UserManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "FileAccess"),
};

QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

CLogInfoDevice::CLogInfoDevice(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::CLogInfoDevice>())
{
    m_ui->setupUi(this);
    for (QToolButton *button :
         {m_ui->toolButtonSearch, m_ui->toolButtonClear, m_ui->toolButtonSet, m_ui->toolButtonExport})
        button->setObjectName(QStringLiteral("CommonToolButton"));
    for (QToolButton *button : {m_ui->toolButtonPrevious, m_ui->toolButtonNext})
        button->setObjectName(QStringLiteral("EnableToolButton"));
    m_ui->toolButtonSet->hide();
    const QDate today = QDate::currentDate();
    m_ui->dateTimeEditBegin->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_ui->dateTimeEditEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    // Filled before the connections are made, so the first item becoming current does not run
    // onCurrenIndexType.
    for (const char *type : TypeItems)
        m_ui->comboBoxType->addItem(tr(type));

    m_model = new QStandardItemModel(0, Columns, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Time"), tr("User Name"), tr("Type"), tr("Remark")});
    QTableView *view = m_ui->tableViewLog;
    view->setModel(m_model);
    const int widths[Columns] = {40, 150, 100, 150, 300};
    for (int c = 0; c < Columns; ++c)
        view->setColumnWidth(c, widths[c]);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    view->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    m_logStorage = new CLogStorage(this);
    m_logStorage->hide();

    connect(m_ui->toolButtonPrevious, &QToolButton::clicked, this, &CLogInfoDevice::onSearchPreviousLogInfo);
    connect(m_ui->toolButtonNext, &QToolButton::clicked, this, &CLogInfoDevice::onSearchNextLogInfo);
    connect(m_ui->toolButtonSearch, &QToolButton::clicked, this, &CLogInfoDevice::onSearchDeviceLogInfo);
    connect(m_ui->toolButtonClear, &QToolButton::clicked, this, &CLogInfoDevice::onClearDevLog);
    connect(m_ui->toolButtonExport, &QToolButton::clicked, this, &CLogInfoDevice::onExportDeiceLogInfo);
    connect(m_ui->toolButtonSet, &QToolButton::clicked, this, &CLogInfoDevice::onGetDevLogConfig);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(facade, &CGlobalLogic::deviceLogInfoSearch, this, &CLogInfoDevice::onDeviceLogInfoSearch);
    connect(facade, &CGlobalLogic::emitLoginfoDeviceBtnState, this, &CLogInfoDevice::onSetBtnState);
    connect(m_ui->comboBoxDevice, &QComboBox::currentIndexChanged, this, &CLogInfoDevice::onCurrenIndexDeviceName);
    connect(m_ui->comboBoxType, &QComboBox::currentIndexChanged, this, &CLogInfoDevice::onCurrenIndexType);
    connect(m_ui->dateTimeEditEnd, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedEnd);
    connect(m_ui->dateTimeEditBegin, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedBegin);
    connect(facade, &CGlobalLogic::deviceConfigUpdated, this, &CLogInfoDevice::onDeviceConfigUpdate);
    connect(facade, &CGlobalLogic::deviceConfigSaved, this, &CLogInfoDevice::onDeviceConfigSaved);
}

CLogInfoDevice::~CLogInfoDevice() = default;

void CLogInfoDevice::translateLogInfo(int mainType, int subCode, const QString &info)
{
    m_texts = CDeviceLogText::translate(mainType, subCode, info);
}

QComboBox *CLogInfoDevice::deviceList() const
{
    return m_ui->comboBoxDevice;
}

int CLogInfoDevice::currentDeviceId() const
{
    const QVariant id = m_ui->comboBoxDevice->currentData(Qt::UserRole);
    return id.isValid() ? id.toInt() : 0;
}

// Walks the client's devices to count those with the chosen name and to see that the chosen id is
// one of them. With ids 3 and 7 both named Gate, sharing becomes 2 and either choice is refused. A
// chosen device that is gone or renamed is refused as well, with the same message.
bool CLogInfoDevice::chosenDeviceName(QString &name) const
{
    const int id = currentDeviceId();
    name = m_ui->comboBoxDevice->currentText();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    int sharing = 0;
    bool chosen = false;
    Halvo_DeviceInfo device{};
    for (int more = facade->getFirstDevice(&device, 0); more > 0; more = facade->getNextDevice(&device, 0)) {
        if (FixedText::read(device.Name) != name)
            continue;
        ++sharing;
        chosen = chosen || device.ID == id;
    }
    if (chosen && sharing == 1)
        return true;
    FancyMessageBox::showMessage(tr("Another device has the name %1: rename one of them first").arg(name));
    return false;
}

void CLogInfoDevice::clearTable()
{
    m_model->removeRows(0, m_model->rowCount());
}

void CLogInfoDevice::onSearchDeviceLogInfo()
{
    const QDateTime begin = m_ui->dateTimeEditBegin->dateTime(), end = m_ui->dateTimeEditEnd->dateTime();
    if (begin >= end) {
        FancyMessageBox::showMessage(tr("Begin time more than end time"));
        return;
    }
    clearTable();
    m_filter = {true, begin, end, m_ui->comboBoxType->currentIndex(), currentDeviceId()};
    if (m_ui->comboBoxDevice->count() == 0) {
        FancyMessageBox::showMessage(tr("There is no device!"));
        return;
    }
    m_selectedDevice = currentDeviceId();
    QString name;
    if (!chosenDeviceName(name))
        return;
    // Set only once the name has passed the check. The export uses it, so the file names the
    // device that was asked even if the list selection changes later.
    m_shownDevice = name;
    CGlobalLogic::Instance()->queryDeviceLogInfo(name, m_filter.type, begin.toSecsSinceEpoch(), end.toSecsSinceEpoch(),
                                                 NewSearch);
}

void CLogInfoDevice::pageQuery(int kind)
{
    clearTable();
    // Clears the stored flags as well as the buttons, so neither a second click nor a filter
    // change can lead to another step until the next paging state arrives.
    onSetBtnState(0, 0, 0);
    if (m_ui->comboBoxDevice->count() == 0) {
        FancyMessageBox::showMessage(tr("There is no device!"));
        return;
    }
    QString name;
    if (!chosenDeviceName(name))
        return;
    m_shownDevice = name;
    CGlobalLogic::Instance()->queryDeviceLogInfo(name, m_ui->comboBoxType->currentIndex(),
                                                 m_ui->dateTimeEditBegin->dateTime().toSecsSinceEpoch(),
                                                 m_ui->dateTimeEditEnd->dateTime().toSecsSinceEpoch(), kind);
}

void CLogInfoDevice::onSearchPreviousLogInfo()
{
    pageQuery(PreviousPage);
}

void CLogInfoDevice::onSearchNextLogInfo()
{
    pageQuery(NextPage);
}

void CLogInfoDevice::onSetBtnState(long, int previous, int next)
{
    m_previousEnabled = previous != 0;
    m_nextEnabled = next != 0;
    m_ui->toolButtonPrevious->setEnabled(m_previousEnabled);
    m_ui->toolButtonNext->setEnabled(m_nextEnabled);
}

// Lets a paging button work only while the fields equal the last search. After a search with type
// 2, choosing type 3 turns both off, and going back to 2 turns on those the stored flags allow.
// Before the first search set is false, so both stay off.
void CLogInfoDevice::applyFilterMatch(int type, int device, const QDateTime &begin, const QDateTime &end)
{
    const bool match = m_filter.set && m_filter.type == type && m_filter.device == device && m_filter.begin == begin &&
                       m_filter.end == end;
    m_ui->toolButtonPrevious->setEnabled(match && m_previousEnabled);
    m_ui->toolButtonNext->setEnabled(match && m_nextEnabled);
}

void CLogInfoDevice::onCurrenIndexDeviceName(int index)
{
    const QVariant id = m_ui->comboBoxDevice->itemData(index, Qt::UserRole);
    const int device = id.isValid() ? id.toInt() : 0;
    applyFilterMatch(m_ui->comboBoxType->currentIndex(), device, m_ui->dateTimeEditBegin->dateTime(),
                     m_ui->dateTimeEditEnd->dateTime());
    // While the log page refills the list the index changes by itself; storing those changes would
    // lose the device the user had chosen.
    if (!m_rememberSelection)
        return;
    m_selectedDevice = device;
    if (isVisible() && m_ui->comboBoxDevice->count() > 0)
        onGetDevLogFunction();
}

void CLogInfoDevice::onCurrenIndexType(int index)
{
    applyFilterMatch(index, currentDeviceId(), m_ui->dateTimeEditBegin->dateTime(), m_ui->dateTimeEditEnd->dateTime());
}

void CLogInfoDevice::onDateTimeChangedEnd(const QDateTime &time)
{
    applyFilterMatch(m_ui->comboBoxType->currentIndex(), currentDeviceId(), m_ui->dateTimeEditBegin->dateTime(), time);
}

void CLogInfoDevice::onDateTimeChangedBegin(const QDateTime &time)
{
    applyFilterMatch(m_ui->comboBoxType->currentIndex(), currentDeviceId(), time, m_ui->dateTimeEditEnd->dateTime());
}

// Called around a refill of the device list: phase 0 before it, another value after it. In between
// m_selectedDevice is left alone by index changes, so afterwards the device can be found by its id
// though its row may have moved.
void CLogInfoDevice::onUpdateDevicesInfo(int phase)
{
    if (phase == 0) {
        m_rememberSelection = false;
        return;
    }
    m_rememberSelection = true;
    QComboBox *devices = m_ui->comboBoxDevice;
    const int kept = devices->findData(m_selectedDevice, Qt::UserRole);
    if (kept >= 0) {
        devices->setCurrentIndex(kept);
    } else {
        // The selected device is gone: the first one takes its place, or none in an empty list,
        // and the rows in the table are removed.
        devices->setCurrentIndex(devices->count() > 0 ? 0 : -1);
        m_selectedDevice = currentDeviceId();
        clearTable();
    }
    // If the index change above has already asked for the ability, this read replaces it as the
    // latest and the earlier answer is ignored.
    if (isVisible())
        onGetDevLogFunction();
}

void CLogInfoDevice::onDeviceLogInfoSearch(Halvo_LogInfo info, int count)
{
    if (count == 0) {
        FancyMessageBox::showMessage(tr("No logs"));
        return;
    }
    const int row = m_model->rowCount();
    const QDateTime time(QDate(info.Year, info.Month, info.Day), QTime(info.Hour, info.Minute, info.Second));
    // In a device entry the main type is read from SubLogType and the sub-code from AlarmState;
    // the user name column below is filled from DeviceName.
    translateLogInfo(info.SubLogType, info.AlarmState, FixedText::read(info.Info));
    m_model->appendRow({cell(QString::number(row + 1)), cell(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
                        cell(FixedText::read(info.DeviceName)), cell(m_texts.type), cell(m_texts.remark)});
}

void CLogInfoDevice::onClearDevLog()
{
    if (m_ui->comboBoxDevice->count() == 0) {
        clearTable();
        FancyMessageBox::showMessage(tr("There is no device!"));
        return;
    }
    // Taken once before the question, so the name shown in the question is the one passed to the
    // clearing even if the list changes while it is open.
    QString name;
    if (!chosenDeviceName(name))
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->getUserPower(DeviceConfigRight) <= 0) {
        FancyMessageBox::showMessage(tr("No Power!"));
        return;
    }
    // Escape or the window's close answers -1: only Yes clears.
    const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                             tr("Clear the log kept on the device %1?").arg(name), tr("Yes"), tr("No"));
    if (answer != 0)
        return;
    // Asked again: the right may have gone while the question was open.
    if (facade->getUserPower(DeviceConfigRight) <= 0) {
        FancyMessageBox::showMessage(tr("No Power!"));
        return;
    }
    clearTable();
    facade->clearDevLog(name);
}

void CLogInfoDevice::request(long device, int type, int size)
{
    const char *buffer = CGlobalLogic::Instance()->requestDeviceConfig(device, -1, type, size, -1);
    if (!buffer)
        return;
    // The buffer address identifies the read when its answer comes. An earlier read of the same
    // type stays in m_requests so its buffer can still be released, but m_latest no longer points
    // to it.
    m_requests.insert(buffer, {device, type, size});
    m_latest.insert(type, buffer);
}

void CLogInfoDevice::onGetDevLogFunction()
{
    m_selectedDevice = currentDeviceId();
    if (m_selectedDevice < 1)
        return;
    // Hidden first, because the button may still reflect the device selected before; the answer to
    // this read decides again.
    m_ui->toolButtonSet->hide();
    request(m_selectedDevice, AbilityType, AbilitySize);
}

void CLogInfoDevice::onGetDevLogConfig()
{
    if (m_selectedDevice <= 0)
        return;
    request(m_selectedDevice, CLogStorage::RecordType, CLogStorage::RecordSize);
}

// Handles the answers to both kinds of read. The order matters: find the request, copy the bytes,
// release the buffer, and only then decide whether to use them.
void CLogInfoDevice::onDeviceConfigUpdate(long device, int channel, int type, const char *buffer, int size, int result)
{
    const auto found = m_requests.constFind(buffer);
    if (!buffer || found == m_requests.constEnd())
        return; // another page's read
    const Request asked = *found;
    m_requests.erase(found);
    // False when the same type was asked again after this read, for example for another device;
    // m_latest then keeps the newer buffer.
    const bool latest = m_latest.value(asked.type) == buffer;
    if (latest)
        m_latest.remove(asked.type);
    // The record is read within the buffer that was lent, and only for the
    // device and the type that were asked.
    const bool valid =
        latest && device == asked.device && type == asked.type && channel == -1 && size == asked.size && result > 0;
    // The copy has to be made before the release. It is empty when the answer is not valid, so
    // valid must be tested before its bytes are read.
    const QByteArray record = valid ? QByteArray(buffer, asked.size) : QByteArray();
    // Done before the returns below, so a stale answer, or one that arrives while the page is
    // hidden, still gives its buffer back.
    CGlobalLogic::Instance()->releaseConfigBuffer(buffer);
    if (!isVisible() || !latest)
        return;
    if (asked.type == AbilityType) {
        // The test of valid comes first: an empty record has no byte 196, while a valid one has
        // 204 bytes. The selection may also have changed since the read was asked, hence the test
        // of the device.
        m_ui->toolButtonSet->setVisible(valid && device == m_selectedDevice && record.at(LogStorageAbility) != 0);
        return;
    }
    if (!valid)
        return;
    // The pointer leads into the local record, so it is good only until this method returns.
    m_logStorage->setLogStorage(int(device), reinterpret_cast<const unsigned char *>(record.constData()));
    m_logStorage->open();
}

void CLogInfoDevice::onDeviceConfigSaved(long device, int, int type, int result)
{
    if (!isVisible() || type != CLogStorage::RecordType || device != m_logStorage->device())
        return;
    if (result > 0)
        FancyMessageBox::showMessage(tr("Save Success !"));
    else
        FancyMessageBox::showMessage(QStringLiteral("%1 nRet=%2").arg(tr("Save Fail")).arg(result));
}

void CLogInfoDevice::onExportDeiceLogInfo()
{
    if (m_model->rowCount() == 0) {
        FancyMessageBox::showMessage(tr("No logs"));
        return;
    }
    const QString name = tr("Device Log") + QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")) +
                         QStringLiteral(".txt");
    QFile file(CMainIni::getLogExportPath() + QLatin1Char('/') + name);
    // Text mode turns the line feeds written below into the platform's line ends; Append keeps
    // what a file of the same name already holds.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text)) {
        FancyMessageBox::showMessage(tr("Can not creat DeviceLog.txt!"));
        return;
    }
    const auto text = [this](int row, int column) {
        const QStandardItem *item = m_model->item(row, column);
        return item ? item->text() : QString();
    };
    // Label:value pairs, a tab and a blank between them, a tab after the
    // last; the values go in as they are, never read as patterns.
    const QString labels[] = {tr("No"),   tr("DevName"), tr("Time"), QStringLiteral("User Name"),
                              tr("Type"), tr("Remark")};
    QTextStream out(&file);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // The device name is not a table column but comes second in the file, so the values after
        // it are shifted by one: values[2] is column 1. The order must follow labels, and the loop
        // below counts on six of each.
        const QString values[] = {text(row, 0), m_shownDevice, text(row, 1), text(row, 2), text(row, 3), text(row, 4)};
        QStringList pairs;
        for (int i = 0; i < 6; ++i)
            pairs << labels[i] + QLatin1Char(':') + values[i] + QLatin1Char('\t');
        out << pairs.join(QLatin1Char(' ')) << '\n';
    }
    out << '\n';
    out.flush();
    file.close();
    FancyMessageBox::showMessage(tr("Device log info export success"));
}

void CLogInfoDevice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QTableView *view = m_ui->tableViewLog;
    // The 40 pixels are the number column's. With a view 640 wide, w is 600: column 1 gets 200,
    // columns 2 and 3 get 100 each and column 4 gets 180.
    const int w = view->width() - 40;
    view->setColumnWidth(1, 2 * w / 6);
    view->setColumnWidth(2, w / 6);
    view->setColumnWidth(3, w / 6);
    view->setColumnWidth(4, 2 * w / 6 - 20);
}
