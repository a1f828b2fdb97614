/*
 * Fills a read-only table with one row per digital channel from the status record held by the base
 * page. The constructor registers the record buffer, builds the four-column model and wires the
 * buttons; onUpdateConfig then rebuilds the rows for each answer that belongs to this page.
 * Resolutions and connection states become translated text on the way, with stateText handling the
 * state keywords.
 */
#include "CDigitalChannelStatusConfig.h"

#include "ui_CDigitalChannelStatusConfig.h"

#include "ConfigLog.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

// The entries start at offset 0 without a header, and 64 * 214 = 13696 is the Length of the
// record, so these constants must change together.
constexpr ConfigTable StatusTable{0, CDigitalChannelStatusConfig::EntrySize, CDigitalChannelStatusConfig::Entries};
constexpr size_t NameOffset = 0, NameWidth = 64;
// The fields lie back to back: 64 + 50 = 114, 114 + 50 = 164, and 164 + 50 = 214 ends the entry.
constexpr size_t MaxOffset = 64, CurrentOffset = 114, StateOffset = 164, TextWidth = 50;

QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

} // namespace

CDigitalChannelStatusConfig::CDigitalChannelStatusConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CDigitalChannelStatusConfig>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CDigitalChannelStatusConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);

    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels(
        {tr("Channel"), tr("Max Resolution"), tr("Current Resolution"), tr("Connect Status")});
    QTableView *view = ui->tableViewDigitalChannelStatus;
    view->setModel(m_model);
    const int widths[] = {100, 150, 150, 150};
    for (int c = 0; c < 4; ++c)
        view->setColumnWidth(c, widths[c]);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setSortIndicatorShown(false);
    view->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    view->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    // Nothing on this page is the user's to change.
    ui->toolButtonApply->hide();
    ui->toolButtonOK->hide();
    for (QToolButton *b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CConfigPageBase::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
}

CDigitalChannelStatusConfig::~CDigitalChannelStatusConfig() = default;

QString CDigitalChannelStatusConfig::stateText(const QString &state)
{
    // Matched in this order; the first equal keyword is shown translated.
    static const char *const Keywords[] = {
        QT_TR_NOOP("Offline"),       QT_TR_NOOP("ExceedMaxLink"), QT_TR_NOOP("None"),      QT_TR_NOOP("NoConfig"),
        QT_TR_NOOP("NoLogin"),       QT_TR_NOOP("NoConnect"),     QT_TR_NOOP("Connected"), QT_TR_NOOP("UnKnown"),
        QT_TR_NOOP("ForbitLocalIP"), QT_TR_NOOP("LoginFailed")};
    // QT_TR_NOOP merely marks the words for translation; the lookup happens here, in the language
    // set when the answer arrives.
    for (const char *k : Keywords)
        if (state == QLatin1String(k))
            return tr(k);
    return state;
}

void CDigitalChannelStatusConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isOwnAnswer(nType, lDeviceID, nChannel))
        return;
    qCDebug(lcConfig) << "update DigitalChannelStatusConfig";
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    m_model->removeRows(0, m_model->rowCount());
    const ConfigRecord r = record();
    const QString unknown = tr("UnKnown");
    for (int i = 0; i < Entries; ++i) {
        const ConfigRecord e = r.entry(StatusTable, i);
        const QString name = e.text(NameOffset, NameWidth);
        // An empty name ends the list, so entries behind it are not shown even if they hold text.
        if (name.isEmpty())
            break;
        const QString max = e.text(MaxOffset, TextWidth);
        QString current = e.text(CurrentOffset, TextWidth);
        // "Unknown" must match the whole text, while "0x0" is replaced wherever it occurs and the
        // text around it stays. The maximum resolution below is replaced only when the whole text
        // matches.
        current = current == QLatin1String("Unknown") ? unknown : current.replace(QLatin1String("0x0"), unknown);
        m_model->appendRow({cell(name),
                            cell(max == QLatin1String("Unknown") || max == QLatin1String("0x0") ? unknown : max),
                            cell(current), cell(stateText(e.text(StateOffset, TextWidth)))});
    }
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}
