/*
 * Lets the user give video numbers to the windows of a grid and stores the result as a
 * dash-separated set plus a window count. Activating a window tells the side panel its index and
 * current number; a number entered there comes back through onUpdateVideoNum, is kept in m_numbers
 * and shown as the window's text. What onSave writes comes from m_numbers, m_shown and the name
 * field, not from the texts in the windows. loadProject reads the same three settings back and
 * should run before the dialog is used.
 */
#include "CLinkProjectConfig.h"

#include "CAlarmLinkChannelSetWidget.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CSkinManager.h"
#include "CVToolBtnPanel.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "QSubWidget.h"
#include "ui_CLinkProjectConfig.h"

#include <QIcon>
#include <QSettings>
#include <QToolButton>

#include <iterator>

namespace {

constexpr int TourWindowKind = 6;
constexpr int Layouts[] = {1, 4, 6, 8, 9, 16, 36, 64};
constexpr int PanelWithoutFunctions = 1;
const QString NameKey = QStringLiteral("AlarmGlobal/AlarmName");
const QString SetKey = QStringLiteral("AlarmGlobal/AlarmSet");
const QString WndNumKey = QStringLiteral("AlarmGlobal/AlarmWndNum");

// Turns the stored text into a count from 0 to 64: "9" gives 9, "100" gives 64, and an empty,
// negative or non-numeric text gives 0.
int storedWindowCount(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok || n < 0)
        return 0;
    return std::min(n, CLinkProjectConfig::MaxWindows);
}

} // namespace

CLinkProjectConfig::CLinkProjectConfig(QWidget *parent) : CBoxDialog(parent), m_ui(new Ui::CLinkProjectConfig)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CLinkProjectConfig"));
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Alarm Link Config"));
    setWindowIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/icons/torvin.png")));
    m_ui->m_lbName->hide();
    m_ui->m_leName->hide();

    m_grid = new CVideoWnd(this);
    m_grid->Init(TourWindowKind, MaxWindows, 6);
    m_grid->SetShowWndNum(MaxWindows);
    // The layout left in place is four windows, the same as m_shown's initial value, so grid and
    // count agree before a project is loaded.
    m_grid->SetShowWndNum(4);
    m_grid->SetActiveWnd(0);
    m_grid->SetProportionEnabled(true);
    m_grid->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    m_ui->gridLayout->addWidget(m_grid, 1, 0, 1, 5);

    m_side = new CAlarmLinkChannelSetWidget(this);
    m_side->setMinimumSize(250, 200);
    m_side->setMaximumSize(250, 65535);
    m_side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_ui->gridLayout->addWidget(m_side, 0, 5, 2, 2);

    m_panel = new CVToolBtnPanel(Layouts, int(std::size(Layouts)), this, PanelWithoutFunctions);
    m_panel->setObjectName(QStringLiteral("VToolBtnPanel"));
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_panel->setMaximumHeight(50);
    m_ui->gridLayout->addWidget(m_panel, 3, 0, 1, 4);

    for (QToolButton *b : {m_ui->m_btnSave, m_ui->m_btnCancel}) {
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The list gets its 64 entries here and keeps that length; other methods index it directly
    // after checking only against MaxWindows.
    for (int i = 0; i < MaxWindows; ++i)
        m_numbers.append(QString());

    connect(m_grid, &CVideoWnd::activeWnd, this, &CLinkProjectConfig::setWndNum);
    connect(this, &CLinkProjectConfig::updateWndNum, m_side, &CAlarmLinkChannelSetWidget::setWndNum);
    connect(m_side, &CAlarmLinkChannelSetWidget::updateVideoNum, this, &CLinkProjectConfig::onUpdateVideoNum);
    // A layout change has two receivers: the grid redraws itself here, and onSetShowWndNum,
    // connected below, records the count that onSave uses. Dropping the second would save the old
    // count.
    connect(m_panel, &CVToolBtnPanel::changeWindowMode, m_grid, &CVideoWnd::SetShowWndNum);
    connect(m_ui->m_btnCancel, &QToolButton::clicked, this, &QWidget::close);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, &CLinkProjectConfig::onSave);
    connect(m_grid, &CVideoWnd::wndBtnClicked, this, &CLinkProjectConfig::onVideoOpration);
    connect(m_panel, &CVToolBtnPanel::changeWindowMode, this, &CLinkProjectConfig::onSetShowWndNum);
}

CLinkProjectConfig::~CLinkProjectConfig()
{
    // A deleted child widget removes itself from its parent, so the base destructor does not
    // delete the grid a second time.
    delete m_grid;
}

bool CLinkProjectConfig::hasValidWindow(const Halvo_ProjectInfo *project)
{
    if (!project)
        return false;
    for (const ProjectWindow &slot : project->Windows)
        if (slot.Valid)
            return true;
    return false;
}

// An index outside 0 to 63 gives an empty string, so setWndNum can pass on whatever index the grid
// reports.
QString CLinkProjectConfig::videoNumber(int window) const
{
    return window >= 0 && window < MaxWindows ? m_numbers.at(window) : QString();
}

QString CLinkProjectConfig::windowText(int window) const
{
    CVideoWidget *w = m_grid->FindWnd(m_grid->GetWndByIndex(window));
    return w ? w->surface()->messageText() : QString();
}

void CLinkProjectConfig::showWindowText(int window, const QString &text)
{
    m_grid->SetWndMessage(m_grid->GetWndByIndex(window), text);
}

// Window numbers are shown from 1: index 1 with number "7" reads "WndNum:2 - VideoNum:7" when
// untranslated. The last arg call fills both remaining places in one pass, so a percent sign in
// the number is not taken for a placeholder.
QString CLinkProjectConfig::boundText(int window) const
{
    return QStringLiteral("%1:%2 - %3:%4").arg(tr("WndNum")).arg(window + 1).arg(tr("VideoNum"), m_numbers.at(window));
}

// A new project only resets the fields in memory; the settings file stays as it is until onSave.
void CLinkProjectConfig::loadProject(int nIndex)
{
    if (nIndex < 0) {
        m_index = -1;
        m_info.strName = QStringLiteral("%1 %2").arg(tr("Project")).arg(1);
        m_info.strAlarmSet.clear();
        m_info.nWndNum = 4;
        m_info.nFlag = 1;
        for (QString &n : m_numbers)
            n.clear();
    } else {
        const QSettings ini(CMainIni::appSettingsPath(), QSettings::IniFormat);
        m_info.strAlarmSet = ini.value(SetKey).toString();
        m_info.strName = ini.value(NameKey).toString();
        // A count beyond the grid's 64 windows shows all of them, as the
        // library clamps it when alarm linking starts.
        m_info.nWndNum = storedWindowCount(ini.value(WndNumKey).toString());
        m_index = nIndex;
        // Empty parts must be kept because a part's position is its window: "12--7" gives window 0
        // "12", window 1 nothing and window 2 "7". With a count of 4, the second loop then clears
        // window 3. An empty set still splits into one empty part, which clears window 0.
        const QStringList parts = m_info.strAlarmSet.split(QLatin1Char('-'), Qt::KeepEmptyParts);
        // Parts beyond the 64 windows have no window to go to.
        const int given = std::min(int(parts.size()), int(MaxWindows));
        for (int i = 0; i < given; ++i)
            m_numbers[i] = parts.at(i);
        for (int i = given; i < m_info.nWndNum; ++i)
            m_numbers[i].clear();
    }
    // The texts of all 64 windows are refreshed, not just the visible ones, so a larger layout
    // chosen later shows the right text at once.
    for (int i = 0; i < MaxWindows; ++i)
        showWindowText(i, m_numbers.at(i).isEmpty() ? tr("Unbinding Channel") : boundText(i));
    m_shown = m_info.nWndNum;
    m_grid->SetShowWndNum(m_shown);
    m_ui->m_leName->setText(m_info.strName);
}

void CLinkProjectConfig::setWndNum(int nwNum)
{
    emit updateWndNum(videoNumber(nwNum), nwNum);
}

// A window that already has a number is never overwritten: the user gets a message and has to free
// it first with its stop button, which ends in onVideoOpration. The list and the text change
// together, and false means neither did.
bool CLinkProjectConfig::bindVideoNum(int window, const QString &number)
{
    if (number.isEmpty() || window < 0 || window >= MaxWindows)
        return false;
    if (!m_numbers.at(window).isEmpty()) {
        FancyMessageBox::showMessage(tr("Channel has been binded!"));
        return false;
    }
    m_numbers[window] = number;
    showWindowText(window, boundText(window));
    return true;
}

void CLinkProjectConfig::onUpdateVideoNum(QString strvNum, int nvNum)
{
    // The selection moves on only after a successful bind, so several numbers can be entered in a
    // row, while a refused one leaves the same window active.
    if (bindVideoNum(nvNum, strvNum))
        m_grid->ActiveNext(false);
}

QString CLinkProjectConfig::joinVideoNumbers(const QStringList &numbers, int count)
{
    // Stays -1 when nothing is bound among the first count windows; the result is then empty,
    // which onSave takes as nothing to save. For {"", "7", "", ""} and a count of 4 it becomes 1,
    // and the set is "-7".
    int last = -1;
    for (int i = 0; i < std::min(count, int(numbers.size())); ++i)
        if (!numbers.at(i).isEmpty())
            last = i;
    // Every window up to the last bound one keeps its place, an unbound one
    // as an empty part, so no number moves to another window when read back.
    QStringList parts;
    for (int i = 0; i <= last; ++i)
        parts.append(numbers.at(i));
    return parts.join(QLatin1Char('-'));
}

void CLinkProjectConfig::onSave()
{
    // Only windows of the current layout count: a number bound to window 5 is left out when one
    // window is shown, and if it is the only one the save is refused and the dialog stays open.
    const QString set = joinVideoNumbers(m_numbers, m_shown);
    if (set.isEmpty()) {
        FancyMessageBox::showMessage(tr("Bind at least one camera !"));
        return;
    }
    const QString name = m_ui->m_leName->text();
    {
        QSettings ini(CMainIni::appSettingsPath(), QSettings::IniFormat);
        ini.setValue(SetKey, set);
        ini.setValue(NameKey, name);
        ini.setValue(WndNumKey, QString::number(m_shown));
        // The settings are written out and the object is gone before projectEdited is emitted, so
        // a receiver that reads the file finds the new values.
        ini.sync();
    }
    m_info.nWndNum = m_shown;
    m_info.strName = name;
    m_info.strAlarmSet = set;
    m_info.nFlag = 1;
    emit projectEdited(m_info);
    close();
}

// Shows a device's stream as the window's text, and returns false with the text unchanged if the
// device can't be read. An IPC is shown without a channel, as in "Cam - Main Stream"; for other
// devices channel 0 becomes "DVR - 1 - Main Stream".
bool CLinkProjectConfig::bindChannelToWindow(int window, long device, int channel, int stream)
{
    Halvo_DeviceInfo info{};
    if (CGlobalLogic::Instance()->getDeviceInfo(int(device), &info) < 1)
        return false;
    const QString name = FixedText::read(info.Name);
    QString text = info.DeviceType == HalvoDevice_IPC ? name + QStringLiteral(" - ")
                                                      : QStringLiteral("%1 - %2 - ").arg(name).arg(channel + 1);
    text += stream == 0 ? tr("Main Stream") : tr("Sub Stream");
    showWindowText(window, text);
    return true;
}

void CLinkProjectConfig::onBindChannel(long device, int channel, int stream, int)
{
    if (bindChannelToWindow(m_grid->GetWndIndex(m_grid->GetActiveWnd()), device, channel, stream))
        m_grid->ActiveNext(false);
}

void CLinkProjectConfig::onUnBindWindow(int window)
{
    showWindowText(window, tr("Unbinding Channel"));
}

void CLinkProjectConfig::onBindView(int view)
{
    Halvo_ViewProjectInfo info{};
    if (CGlobalLogic::Instance()->getViewProject(view, &info) <= 0)
        return;
    // Checked before any text is reset, so a view that is too large leaves the windows as they
    // were.
    if (info.WindowMode > MaxWindows) {
        FancyMessageBox::showMessage(QStringLiteral("%1 %2").arg(tr("Max Window Num is")).arg(MaxWindows));
        return;
    }
    for (int i = 0; i < MaxWindows; ++i)
        showWindowText(i, tr("Unbinding Channel"));
    m_grid->SetShowWndNum(info.WindowMode);
    for (int p = 0; p < info.WindowMode; ++p) {
        const ProjectWindow &slot = info.Windows[p];
        if (slot.Valid)
            bindChannelToWindow(p, slot.DeviceID, slot.Channel, slot.Stream);
    }
}

// Handles the stop button alone and ignores other button types. It frees the window by clearing
// both text and number, after which bindVideoNum accepts a new number for it.
void CLinkProjectConfig::onVideoOpration(void *hWnd, Btn_Type_EX type)
{
    if (type != Btn_Stop)
        return;
    const int window = m_grid->GetWndIndex(hWnd);
    // GetWndIndex's result is used as a list index below, so a handle that yields no window of
    // this grid has to be turned away here.
    if (window < 0 || window >= MaxWindows)
        return;
    showWindowText(window, tr("Unbinding Channel"));
    m_numbers[window].clear();
}

void CLinkProjectConfig::onSetShowWndNum(int nwNum)
{
    m_shown = nwNum;
}

void CLinkProjectConfig::onBtnClose()
{
    close();
}
